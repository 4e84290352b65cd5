/*
 * Turns the bytes of a response body into UTF-16 text. DecodeBody first asks DeclaredCharset for a
 * character set name, taken from the Content-Type or, failing that, from a meta tag of an HTML
 * body, and then picks a converter by that name. Names are lowered before they are compared, so
 * their case in the header or page does not matter. A name with no converter is no error: the body
 * then comes out one character per byte. Nothing is kept between calls.
 */
#include "forecast/body_text.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "text/utf8.h"
#include "text/windows1251.h"

namespace velmaro {
namespace {

// Bytes 0x80-0xFF of KOI8-R.
constexpr std::array<char16_t, 128> kKoi8rUpperHalf = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,  // 0x80
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,  // 0x88
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,  // 0x90
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,  // 0x98
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,  // 0xA0
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,  // 0xA8
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,  // 0xB0
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,  // 0xB8
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,  // 0xC0
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,  // 0xC8
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,  // 0xD0
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,  // 0xD8
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,  // 0xE0
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,  // 0xE8
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,  // 0xF0
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,  // 0xF8
};

// HTML looks for a meta charset near the top of the document.
constexpr std::size_t kMetaScanLength = 1024;

std::string Lower(std::string_view text) {
    std::string lower(text);
    // std::tolower needs a value that fits unsigned char, so a byte such as 0xC0 has to lose its
    // sign first; passing it on as a negative number would be undefined behaviour.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The value after "charset=" in text (already lower case), without quotes.
std::string CharsetAfter(const std::string& text, std::size_t from) {
    std::size_t at = text.find("charset", from);
    if (at == std::string::npos) return {};
    // Skips the seven letters of "charset", then blanks, the equals sign and an opening quote:
    // charset = "koi8-r" gives koi8-r. An empty result means no set was found.
    at = text.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || text[at] != '=') return {};
    at = text.find_first_not_of(" \t\"'", at + 1);
    if (at == std::string::npos) return {};
    const std::size_t end = text.find_first_of(" \t\"';>/,", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string DeclaredCharset(std::string_view body, std::string_view contentType) {
    const std::string type = Lower(contentType);
    std::string charset = CharsetAfter(type, 0);
    // The header wins over the page, and a body not labelled html is not searched for meta tags.
    if (!charset.empty() || type.find("html") == std::string::npos) return charset;
    const std::string head = Lower(body.substr(0, kMetaScanLength));
    for (std::size_t meta = head.find("<meta"); meta != std::string::npos;
         meta = head.find("<meta", meta + 1)) {
        const std::size_t close = head.find('>', meta);
        // Cutting the tag out keeps a charset= later in the page from being taken as this tag's; a
        // tag cut off by the scan limit runs to the end of head.
        const std::string tag = head.substr(meta, close == std::string::npos ? std::string::npos : close - meta);
        charset = CharsetAfter(tag, 0);
        if (!charset.empty()) return charset;
    }
    return {};
}

std::u16string ByteCharacters(std::string_view body) {
    std::u16string text(body.size(), u'\0');
    // Without the unsigned step a byte such as 0xE9 would become 0xFFE9 where char is signed.
    std::transform(body.begin(), body.end(), text.begin(),
                   [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    return text;
}

std::u16string FromKoi8r(std::string_view body) {
    std::u16string text(body.size(), u'\0');
    std::transform(body.begin(), body.end(), text.begin(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // ASCII bytes keep their value; the table starts at 0x80, so byte 0xC0 reads entry 0x40.
        return byte < 0x80 ? char16_t{byte} : kKoi8rUpperHalf[byte - 0x80];
    });
    return text;
}

}  // namespace

std::u16string DecodeBody(std::string_view body, std::string_view contentType) {
    const std::string charset = DeclaredCharset(body, contentType);
    if (charset == "utf-8" || charset == "utf8") return FromUtf8(body);
    if (charset == "windows-1251" || charset == "cp1251" || charset == "x-cp1251")
        return ToWideText(body);
    if (charset == "koi8-r" || charset == "koi8r") return FromKoi8r(body);
    return ByteCharacters(body);
}

}  // namespace velmaro
