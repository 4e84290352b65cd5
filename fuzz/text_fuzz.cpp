// The text conversions: Windows-1251, UTF-8 and Base64 round trips.
#include "fuzz_support.h"
#include "text/base64.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace {

bool WellFormedUtf16(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(Bytes(data, size));

    // Every byte has its character in the code page and comes back, up to the first
    // zero, where the conversion stops.
    FUZZ_CHECK(velmaro::ToWindows1251(velmaro::ToWideText(bytes)) ==
               bytes.substr(0, bytes.find('\0')));

    FUZZ_CHECK(velmaro::DecodeBase64Lenient(Latin1(velmaro::EncodeBase64(bytes))) == bytes);

    // UTF-8 back and forth: what decodes comes back as it was only when well formed.
    const std::u16string decoded = velmaro::FromUtf8(bytes);
    FUZZ_CHECK(WellFormedUtf16(decoded));
    FUZZ_CHECK(velmaro::FromUtf8(velmaro::ToUtf8(decoded)) == decoded);
    if (decoded.find(u'\uFFFD') == std::u16string::npos)
        FUZZ_CHECK(velmaro::ToUtf8(decoded) == bytes);

    std::u16string wide(size / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    if (WellFormedUtf16(wide)) FUZZ_CHECK(velmaro::FromUtf8(velmaro::ToUtf8(wide)) == wide);
    return 0;
}
