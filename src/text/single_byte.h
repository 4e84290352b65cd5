#pragma once

#include <array>
#include <string>
#include <string_view>

namespace velmaro {

// Characters of bytes 0x80-0xFF of a single-byte code page whose lower half is ASCII.
using UpperHalfTable = std::array<char16_t, 128>;

// Bytes of such a code page to wide text, one character per byte.
inline std::u16string FromSingleByte(std::string_view bytes, const UpperHalfTable& upperHalf) {
    std::u16string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(byte < 0x80 ? char16_t{byte} : upperHalf[byte - 0x80]);
    }
    return text;
}

}  // namespace velmaro
