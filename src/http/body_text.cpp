/*
 * Decodes an HTTP response body to UTF-16 by the character set it declares. DeclaredCharset looks
 * in the Content-Type, then in the meta tags of an HTML body, and gives a lower-case name or
 * nothing; DecodeBody matches that name against its converters. No call leaves state behind for
 * the next.
 */
#include "http/body_text.h"

#include "text/ascii_case.h"
#include "text/koi8r.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace velmaro {
namespace {

// HTML looks for a meta charset near the top of the document.
constexpr std::size_t kMetaScanLength = 1024;

// The value after "charset=" in text (already lower case), without quotes.
std::string CharsetAfter(const std::string& text, std::size_t from) {
    std::size_t at = text.find("charset", from);
    if (at == std::string::npos) return {};
    at = text.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || text[at] != '=') return {};
    at = text.find_first_not_of(" \t\"'", at + 1);
    if (at == std::string::npos) return {};
    // The value ends at a quote, blank or separator, so "text/html; charset=utf-8; q=1" gives
    // utf-8; without an end mark it runs to the end of the text.
    const std::size_t end = text.find_first_of(" \t\"';>/,", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string DeclaredCharset(std::string_view body, std::string_view contentType) {
    const std::string type = AsciiLower(contentType);
    std::string charset = CharsetAfter(type, 0);
    if (!charset.empty() || type.find("html") == std::string::npos) return charset;
    const std::string head = AsciiLower(body.substr(0, kMetaScanLength));
    // Tags without a charset are passed over, so a viewport or description tag may come first.
    for (std::size_t meta = head.find("<meta"); meta != std::string::npos;
         meta = head.find("<meta", meta + 1)) {
        const std::size_t close = head.find('>', meta);
        const std::string tag =
            head.substr(meta, close == std::string::npos ? std::string::npos : close - meta);
        charset = CharsetAfter(tag, 0);
        if (!charset.empty()) return charset;
    }
    return {};
}

std::u16string ByteCharacters(std::string_view body) {
    std::u16string text(body.size(), u'\0');
    // Going through unsigned char keeps bytes from 0x80 up at 0x80 to 0xFF instead of
    // sign-extending them.
    std::transform(body.begin(), body.end(), text.begin(),
                   [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    return text;
}

}  // namespace

std::u16string DecodeBody(std::string_view body, std::string_view contentType) {
    const std::string charset = DeclaredCharset(body, contentType);
    if (charset == "utf-8" || charset == "utf8") return FromUtf8(body);
    if (charset == "windows-1251" || charset == "cp1251" || charset == "x-cp1251")
        return ToWideText(body);
    if (charset == "koi8-r" || charset == "koi8r") return FromKoi8r(body);
    // Also the path for iso-8859-1, whose byte values equal the Unicode code points, and for a
    // body with no declared set.
    return ByteCharacters(body);
}

}  // namespace velmaro
