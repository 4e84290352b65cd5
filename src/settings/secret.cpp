/*
 * Turns a secret into printable text by way of UTF-8, the per-user seal and Base64, and back in
 * the reverse order.
 */
#include "settings/secret.h"

#include "platform/file_io.h"
#include "settings/user_seal.h"
#include "text/base64.h"
#include "text/utf8.h"

namespace velmaro {

std::u16string ProtectSecret(std::u16string_view plain) {
    // Returns before sealing, so an empty secret needs no key.
    if (plain.empty()) return {};
    const std::string text = EncodeBase64(SealForThisUser(ToUtf8(plain)));
    return std::u16string(kProtectedMarker) + std::u16string(text.begin(), text.end());
}

std::optional<std::u16string> TryUnprotectSecret(std::u16string_view stored) {
    if (!stored.starts_with(kProtectedMarker)) return std::u16string(stored);
    const auto message =
        OpenForThisUser(DecodeBase64Lenient(stored.substr(kProtectedMarker.size())));
    if (!message) return std::nullopt;
    return FromUtf8(*message);
}

// UnreadablePasswordAdvice ends with this text when the user's key loads, so that the key file is
// not the one to deal with.
std::u16string ForeignPasswordAdvice(const std::filesystem::path& settingsFile) {
    return u"Пароль прокси в файле " + FromUtf8(PathText(settingsFile)) +
           u" защищён для другого пользователя или компьютера. Введите пароль прокси в "
           u"настройках заново.";
}

}  // namespace velmaro
