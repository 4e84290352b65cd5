#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmaro {

// Stored secrets begin with this marker, followed by Base64 text.
inline constexpr std::u16string_view kProtectedMarker = u"velmaro-protected:";

class SecretError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Protects a secret for the current user and gives its printable stored form. An
// empty secret is stored as empty text. Throws SecretError when the per-user
// protection cannot be set up.
std::u16string ProtectSecret(std::u16string_view plain);

// The plain secret of a stored value. A value without the marker is returned
// unchanged; nothing for a marked value that cannot be unprotected (another user's
// file, a lost key, damage), rather than garbage.
std::optional<std::u16string> TryUnprotectSecret(std::u16string_view stored);

// Why a stored password of the settings file cannot be unprotected and what the
// user can do, in Russian, naming the file to deal with.
std::u16string UnreadablePasswordAdvice(const std::filesystem::path& settingsFile);

}  // namespace velmaro
