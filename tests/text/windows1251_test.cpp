#include "text/windows1251.h"

#include <string>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

struct EncodeCase {
    std::u16string text;
    std::string expected;
};

class ToWindows1251Test : public testing::TestWithParam<EncodeCase> {};

TEST_P(ToWindows1251Test, UsesTheCodePageThenBestFitThenQuestionMark) {
    EXPECT_EQ(ToWindows1251(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    CodePage, ToWindows1251Test,
    testing::Values(
        EncodeCase{u"Москва", "\xcc\xee\xf1\xea\xe2\xe0"}, EncodeCase{u"Ёё°", "\xa8\xb8\xb0"},
        EncodeCase{u"", ""}, EncodeCase{u"abc;|1", "abc;|1"},
        // Native typographic marks of the code page.
        EncodeCase{u"«»„“”‘’–—…№€", "\xab\xbb\x84\x93\x94\x91\x92\x96\x97\x85\xb9\x88"},
        // Best fit: Latin letters lose their diacritics, fullwidth forms become ASCII.
        EncodeCase{u"ÀéÇñØŁž", "AeCnOLz"}, EncodeCase{u"ＡＢ！～", "AB!~"}, EncodeCase{u"→←", "><"},
        // No counterpart at all.
        EncodeCase{u"中Ωß", "???"}, EncodeCase{u"\U0001F600", "?"}, EncodeCase{u"\xD800x", "?x"},
        // The conversion ends at the first zero character.
        EncodeCase{std::u16string(u"ab\0cd", 5), "ab"}));

TEST(ToWideText, EveryByteRoundTripsThroughTheCodePage) {
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(ToWindows1251(ToWideText(byte)), byte) << "byte " << b;
    }
}

TEST(ToWideText, ConvertsFromWindows1251Explicitly) {
    EXPECT_EQ(ToWideText("\xcc\xee\xf1\xea\xe2\xe0"), u"Москва");
    EXPECT_EQ(ToWideText("\x88\x98\xb9"), u"€\u0098№");
    EXPECT_EQ(ToWideText(""), u"");
}

}  // namespace
}  // namespace velmaro
