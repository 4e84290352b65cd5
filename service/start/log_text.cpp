/*
 * Escapes byte by byte: a line feed becomes \x0A, while bytes from 0x80 up, as in UTF-8 text, pass
 * unchanged.
 */
#include "start/log_text.h"

namespace velmaro::service {

std::string LogSafe(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string safe;
    safe.reserve(text.size());
    for (const char c : text) {
        // A signed char from 0x80 up would be negative and pass for a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || byte == '\\') {
            safe += "\\x";
            safe += kHex[byte >> 4];
            safe += kHex[byte & 0xf];
        } else {
            safe += c;
        }
    }
    return safe;
}

}  // namespace velmaro::service
