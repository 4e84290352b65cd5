#include <windows.h>
#include <dpapi.h>

#include <string>

#include "settings/secret.h"
#include "text/base64.h"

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

std::u16string ProtectSecret(std::u16string_view plain) {
    if (plain.empty()) return {};
    DATA_BLOB input;
    input.pbData = reinterpret_cast<BYTE*>(const_cast<char16_t*>(plain.data()));
    input.cbData = static_cast<DWORD>(plain.size() * sizeof(char16_t));
    DATA_BLOB entropy = EntropyBlob();
    DATA_BLOB output{};
    if (!CryptProtectData(&input, L"Velmaro", &entropy, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &output))
        throw SecretError("The proxy password cannot be protected");
    const std::string text = EncodeBase64(
        std::string_view(reinterpret_cast<const char*>(output.pbData), output.cbData));
    LocalFree(output.pbData);
    return std::u16string(kProtectedMarker) + std::u16string(text.begin(), text.end());
}

std::u16string UnprotectSecret(std::u16string_view stored) {
    if (!stored.starts_with(kProtectedMarker)) return std::u16string(stored);
    std::string sealed = DecodeBase64Lenient(stored.substr(kProtectedMarker.size()));
    DATA_BLOB input;
    input.pbData = reinterpret_cast<BYTE*>(sealed.data());
    input.cbData = static_cast<DWORD>(sealed.size());
    DATA_BLOB entropy = EntropyBlob();
    DATA_BLOB output{};
    if (!CryptUnprotectData(&input, nullptr, &entropy, nullptr, nullptr,
                            CRYPTPROTECT_UI_FORBIDDEN, &output))
        return {};
    std::u16string plain(reinterpret_cast<const char16_t*>(output.pbData),
                         output.cbData / sizeof(char16_t));
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return plain;
}

}  // namespace velmaro
