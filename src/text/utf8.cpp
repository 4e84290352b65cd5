/*
 * Converts text between UTF-16 and UTF-8 by way of single code points. Each direction decodes one
 * code point, puts U+FFFD in place of malformed input and hands the result to an append helper for
 * the other encoding. The helpers check nothing themselves, so surrogates and values above
 * U+10FFFF must be filtered out before they are called.
 */
#include "text/utf8.h"

#include <cstdint>

namespace velmaro {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte's top bits tell the length and each later byte carries six bits: U+0416 becomes D0
// 96.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // Taking off 0x10000 leaves 20 bits, ten for each half: U+1F600 leaves 0xF600, written as
        // D83D DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high half counts only with a low half right after it. The ++i below consumes that
        // second unit, which would otherwise be replaced as unpaired.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        // C0, C1 and F5-FF never lead a well-formed sequence.
        const int length = lead < 0x80                   ? 1
                           : lead >= 0xC2 && lead < 0xE0 ? 2
                           : lead >= 0xE0 && lead < 0xF0 ? 3
                           : lead >= 0xF0 && lead < 0xF5 ? 4
                                                         : 0;
        char32_t c = length == 4   ? lead & 0x07
                     : length == 3 ? lead & 0x0F
                     : length == 2 ? lead & 0x1F
                                   : lead;
        // The sequence must fit in the text before the loop may read its later bytes.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        // Longer forms of smaller values are refused: E0 80 80 decodes to 0, below 0x800. Two-byte
        // forms need no minimum, as the leads C0 and C1 are already out.
        const char32_t minimum = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0;
        valid = valid && c >= minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!valid) {
            AppendUtf16(out, kReplacement);
            // Decoding resumes at the very next byte: E2 82 41 gives two U+FFFD and then "A".
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

}  // namespace velmaro
