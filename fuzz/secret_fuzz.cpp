// The stored password form: any stored text is read without harm, and no text
// gives back a secret unless it is the very value that was sealed.
#include <optional>

#include "fuzz_support.h"
#include "settings/secret.h"
#include "text/base64.h"

namespace {

const std::u16string kSecret = u"s3cret-пароль";

const std::u16string& SealedOnce() {
    static const std::u16string sealed = [] {
        ScratchFolder();
        return velmaro::ProtectSecret(kSecret);
    }();
    return sealed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string& sealed = SealedOnce();
    const std::u16string tail = Latin1(Bytes(data, size));
    const std::u16string stored = std::u16string(velmaro::kProtectedMarker) + tail;
    const std::optional<std::u16string> opened = velmaro::TryUnprotectSecret(stored);
    if (opened.has_value()) {
        const std::u16string sealedTail = sealed.substr(velmaro::kProtectedMarker.size());
        FUZZ_CHECK(velmaro::DecodeBase64Lenient(tail) == velmaro::DecodeBase64Lenient(sealedTail));
        FUZZ_CHECK(*opened == kSecret);
    }
    velmaro::TryUnprotectSecret(tail);
    return 0;
}
