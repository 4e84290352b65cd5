// Response bodies with any declared character set: no crash, and the sets the
// program knows decode as the text helpers do.
#include "fuzz_support.h"
#include "http/body_text.h"
#include "text/utf8.h"
#include "text/windows1251.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = Bytes(data, size);
    const std::size_t cut = input.find('\n');
    const std::string contentType(input.substr(0, cut));
    const std::string body(cut == std::string_view::npos ? std::string_view()
                                                         : input.substr(cut + 1));
    const std::u16string text = velmaro::DecodeBody(body, contentType);
    if (contentType == "text/plain; charset=utf-8") FUZZ_CHECK(text == velmaro::FromUtf8(body));
    if (contentType == "text/plain; charset=windows-1251")
        FUZZ_CHECK(text == velmaro::ToWideText(body));
    if (contentType == "text/plain") FUZZ_CHECK(text == Latin1(body));
    return 0;
}
