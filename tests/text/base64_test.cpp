#include "text/base64.h"

#include <string>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

struct Base64Case {
    std::u16string text;
    std::string expected;
};

class DecodeBase64LenientTest : public testing::TestWithParam<Base64Case> {};

TEST_P(DecodeBase64LenientTest, DecodesWholeGroupsAndNeverRejects) {
    EXPECT_EQ(DecodeBase64Lenient(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, DecodeBase64LenientTest,
    testing::Values(Base64Case{u"", ""}, Base64Case{u"TWFu", "Man"}, Base64Case{u"TWE=", "Ma"},
                    Base64Case{u"TQ==", "M"}, Base64Case{u"TWFuTWE=", "ManMa"},
                    // Leftovers of one to three characters are dropped, so a single
                    // line break or CR LF after whole groups changes nothing.
                    Base64Case{u"TWFu\n", "Man"}, Base64Case{u"TWFu\r\n", "Man"},
                    Base64Case{u"TWFuTW", "Man"}, Base64Case{u"TWFuTWE", "Man"},
                    Base64Case{u"+/+/", "\xfb\xff\xbf"},
                    // Characters outside the alphabet count as zero bits, in place.
                    Base64Case{u"T*Fu", std::string("\x4c\x01\x6e", 3)},
                    // A character above U+00FF reads as "?", which is outside the alphabet too.
                    Base64Case{u"TWF\u0416", "Ma@"}, Base64Case{u"!!!!", std::string(3, '\0')}));

}  // namespace
}  // namespace velmaro
