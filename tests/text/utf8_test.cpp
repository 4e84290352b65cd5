/*
 * Converts between UTF-8 bytes and UTF-16 text, with U+FFFD standing in for what cannot be
 * converted. The table drives FromUtf8 through the edges of each sequence length and through
 * malformed input; the last test sends text through both directions and then gives ToUtf8
 * surrogates without a partner.
 */
#include "text/utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

struct Utf8Case {
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    std::string bytes;
    std::u16string expected;
};

class FromUtf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(FromUtf8Test, DecodesWellFormedTextAndReplacesEachBadByte) {
    EXPECT_EQ(FromUtf8(GetParam().bytes), GetParam().expected);
}

// One U+FFFD stands for each bad byte, not for each broken sequence: the cut-off E2 82 gives two,
// and F0 9F 98 before "z" gives three with the "z" kept.
INSTANTIATE_TEST_SUITE_P(
    Sequences, FromUtf8Test,
    testing::Values(
        Utf8Case{"Ascii", "Ab1", u"Ab1"}, Utf8Case{"TwoBytes", "\xd0\x9c\xc2\x80", u"М\u0080"},
        Utf8Case{"ThreeBytes", "\xe0\xa0\x80\xef\xbf\xbd\xed\x9f\xbf", u"\u0800\uFFFD\uD7FF"},
        Utf8Case{"FourBytes", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", u"\U00010000\U0010FFFF"},
        Utf8Case{"OverlongTwo", "\xc0\xaf\xc1\xbf", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"OverlongThree", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"OverlongFour", "\xf0\x80\x80\xaf", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"EncodedSurrogates", "\xed\xa0\x80\xed\xbf\xbf",
                 u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"BeyondUnicode", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"LeadF5", "\xf5\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"LeadF8", "\xf8\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"LeadFF", "\xff\xbf\xbf", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"LeadFE", "\xfe", u"\uFFFD"},
        Utf8Case{"LoneContinuation",
                 "a\x80"
                 "b",
                 u"a\uFFFDb"},
        Utf8Case{"TruncatedTwo", "\xd0", u"\uFFFD"},
        Utf8Case{"TruncatedThree", "\xe2\x82", u"\uFFFD\uFFFD"},
        Utf8Case{"TruncatedFourThenAscii", "\xf0\x9f\x98z", u"\uFFFD\uFFFD\uFFFDz"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToUtf8, RoundTripsThroughFromUtf8AndReplacesLoneSurrogates) {
    const std::u16string text = u"Москва \U0001F600 \u00e9";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    // The literals are split before "b" because it would otherwise be read as another hex digit of
    // the escape.
    EXPECT_EQ(ToUtf8(u"a\xD800"
                     "b"),
              "a\xef\xbf\xbd"
              "b");
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t{0xDC00})), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace velmaro
