#pragma once

#include <filesystem>
#include <string>

namespace velmaro::service {

// The longest secret file the service reads: a password or a key, with room to spare.
inline constexpr std::size_t kMostSecretBytes = 4096;

// A password or key from the file an operator names, without the line's end. The read
// never blocks: the file must be a regular one (a FIFO or a device is refused, not
// waited on), no larger than kMostSecretBytes, not empty, and on Linux neither
// readable nor writable by every user. Throws std::runtime_error saying which,
// `what` naming the file ("the proxy password file").
std::string ReadSecretFile(const std::filesystem::path& file, const std::string& what);

}  // namespace velmaro::service
