#pragma once

#include <stdexcept>
#include <string>

#include "start/secret_file.h"

namespace velmaro::service {

// Why a secret file is refused for its size.
inline std::string TooLargeForASecret(const std::string& name) {
    return name + " is larger than " + std::to_string(kMostSecretBytes) + " bytes";
}

// What a secret file read holds, as the secret: its line's end dropped; one that grew
// past the limit while it was read, or is empty, is refused.
inline std::string SecretFromFileText(std::string bytes, const std::string& name) {
    if (bytes.size() > kMostSecretBytes) throw std::runtime_error(TooLargeForASecret(name));
    while (bytes.ends_with('\n') || bytes.ends_with('\r')) bytes.pop_back();
    if (bytes.empty()) throw std::runtime_error(name + " is empty");
    return bytes;
}

}  // namespace velmaro::service
