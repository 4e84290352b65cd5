/*
 * Converts between bytes and Base64 text group by group: four characters of six bits and three
 * bytes share one 24-bit number, the first of them in the highest bits.
 */
#include "text/base64.h"

#include <algorithm>
#include <cstdint>

namespace velmaro {
namespace {

// The "=" fill also ends up at 0, so it adds no bits to a group.
std::uint32_t SextetOf(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return 0;
}

char16_t AsByteChar(char16_t c) { return c > 0xFF ? u'?' : c; }

}  // namespace

std::string DecodeBase64Lenient(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at + 4 <= text.size(); at += 4) {
        const char16_t c[4] = {AsByteChar(text[at]), AsByteChar(text[at + 1]),
                               AsByteChar(text[at + 2]), AsByteChar(text[at + 3])};
        const std::uint32_t group =
            SextetOf(c[0]) << 18 | SextetOf(c[1]) << 12 | SextetOf(c[2]) << 6 | SextetOf(c[3]);
        // The last two characters decide the length: "TWFu" gives the three bytes "Man", "TWE="
        // the two of "Ma" and "TQ==" the one of "M".
        const int length = c[3] != u'=' ? 3 : (c[2] == u'=' ? 1 : 2);
        bytes.push_back(static_cast<char>(group >> 16 & 0xFF));
        if (length > 1) bytes.push_back(static_cast<char>(group >> 8 & 0xFF));
        if (length > 2) bytes.push_back(static_cast<char>(group & 0xFF));
    }
    return bytes;
}

std::string EncodeBase64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t length = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            // Absent bytes count as zero, so the shifts stay the same for a short last group.
            const auto byte = i < length ? static_cast<unsigned char>(bytes[at + i]) : 0u;
            group = group << 8 | byte;
        }
        // A group of n bytes fills n + 1 characters and the rest is "=": the single byte 0x4D
        // makes the group 0x4D0000, written "TQ==".
        for (std::size_t i = 0; i < 4; ++i)
            text.push_back(i <= length ? kAlphabet[group >> (18 - 6 * i) & 0x3F] : '=');
    }
    return text;
}

}  // namespace velmaro
