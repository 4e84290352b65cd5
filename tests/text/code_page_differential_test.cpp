// Holds the program's Windows-1251 tables against the system's conversions over
// every character of the Basic Multilingual Plane and every byte.
#include <windows.h>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "text/windows1251.h"

namespace velmaro {
namespace {

// Spells each byte as two uppercase digits, so CE F1 reads "CEF1". Taking it as unsigned char
// keeps bytes from 0x80 up from being sign-extended into eight digits, which the buffer would cut.
std::string Hex(const std::string& bytes) {
    std::string text;
    char part[4];
    for (const unsigned char b : bytes) {
        std::snprintf(part, sizeof part, "%02X", b);
        text += part;
    }
    return text;
}

TEST(CodePageDifferential, EveryCharacterConvertsAsTheSystemDoes) {
    int differences = 0;
    // Starts at 1 because ToWindows1251 ends at a zero character.
    for (unsigned c = 1; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // surrogates are not characters alone
        const wchar_t wide = static_cast<wchar_t>(c);
        char system[8] = {};
        // The length of 1 keeps a terminator out of the result, and zero flags leave the system's
        // best-fit mapping on.
        const int length =
            WideCharToMultiByte(1251, 0, &wide, 1, system, sizeof system, nullptr, nullptr);
        const std::string expected(system, static_cast<std::size_t>(length));
        const std::string ours = ToWindows1251(std::u16string(1, static_cast<char16_t>(c)));
        // The count rises on each mismatch, but just the first 25 are printed.
        if (ours != expected && ++differences <= 25)
            ADD_FAILURE() << "U+" << std::hex << c << ": system " << Hex(expected) << ", ours "
                          << Hex(ours);
    }
    EXPECT_EQ(differences, 0);
}

TEST(CodePageDifferential, EveryByteConvertsBackAsTheSystemDoes) {
    for (int b = 1; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        wchar_t system[4] = {};
        const int length = MultiByteToWideChar(1251, 0, &byte, 1, system, 4);
        // Stops here on failure, since system[0] would hold no converted character.
        ASSERT_EQ(length, 1) << b;
        EXPECT_EQ(ToWideText(std::string(1, byte)),
                  std::u16string(1, static_cast<char16_t>(system[0])))
            << "byte " << b;
    }
}

}  // namespace
}  // namespace velmaro
