#include <windows.h>
#include <dpapi.h>
#include <string>

#include "settings/secret.h"
#include "settings/user_seal.h"

namespace velmaro {
namespace {

// Ties the protected bytes to this program's purpose, so that a value protected by
// another program for the same user does not unprotect here.
const wchar_t kPurpose[] = L"Velmaro proxy password";

DATA_BLOB EntropyBlob() {
    DATA_BLOB blob;
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<wchar_t*>(kPurpose));
    blob.cbData = static_cast<DWORD>(sizeof(kPurpose));
    return blob;
}

}  // namespace

std::string SealForThisUser(std::string_view message) {
    DATA_BLOB input;
    input.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(message.data()));
    input.cbData = static_cast<DWORD>(message.size());
    DATA_BLOB entropy = EntropyBlob();
    DATA_BLOB output{};
    if (!CryptProtectData(&input, L"Velmaro", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &output))
        throw SecretError("The proxy password cannot be protected");
    std::string sealed(reinterpret_cast<const char*>(output.pbData), output.cbData);
    LocalFree(output.pbData);
    return sealed;
}

std::u16string UnreadablePasswordAdvice(const std::filesystem::path& settingsFile) {
    // The data protection API keeps no key file that could be named.
    return ForeignPasswordAdvice(settingsFile);
}

std::optional<std::string> OpenForThisUser(std::string_view sealed) {
    DATA_BLOB input;
    input.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(sealed.data()));
    input.cbData = static_cast<DWORD>(sealed.size());
    DATA_BLOB entropy = EntropyBlob();
    DATA_BLOB output{};
    if (!CryptUnprotectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &output))
        return std::nullopt;
    std::string message(reinterpret_cast<const char*>(output.pbData), output.cbData);
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return message;
}

}  // namespace velmaro
