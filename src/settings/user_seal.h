#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmaro {

// The platform's per-user protection of a secret's bytes, behind ProtectSecret and
// TryUnprotectSecret: libsodium with a per-user key on Linux, the data protection API
// on Windows.

// Throws SecretError when the protection cannot be set up.
std::string SealForThisUser(std::string_view message);

// Nothing when the bytes cannot be opened by this user (another user's, damaged).
std::optional<std::string> OpenForThisUser(std::string_view sealed);

// What UnreadablePasswordAdvice says of a password sealed for another user or
// computer, on either system.
std::u16string ForeignPasswordAdvice(const std::filesystem::path& settingsFile);

}  // namespace velmaro
