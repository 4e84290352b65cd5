/*
 * Splits delimited text into a reusable FieldList, then reads items back by index and as whole
 * numbers. One list passes through several SplitFields calls in the reuse tests, which pin what a
 * later split may leave behind. FieldAt covers indexes outside the list, and FieldToInt is checked
 * apart from any list, on bare field texts.
 */
#include "text/field_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

// Goes by Count, so an item left over from a longer split would not be seen here.
std::vector<std::string> ItemsOf(const FieldList& list) {
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < list.Count; ++i) items.push_back(list.Items[i]);
    return items;
}

struct SplitCase {
    std::string text;
    std::string delimiter;
    std::vector<std::string> expected;
};

class SplitFieldsTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitFieldsTest, CutsAtEveryNonOverlappingDelimiter) {
    const SplitCase& c = GetParam();
    FieldList list;
    SplitFields(list, c.delimiter, c.text);
    // Holds for empty text too, which still gives one item, an empty one.
    EXPECT_TRUE(list.Allocated);
    EXPECT_EQ(ItemsOf(list), c.expected);
}

// N delimiters give N + 1 items. In "aaa" cut by "aa" the first match takes characters 0 and 1 and
// the search resumes at 2, which leaves "" and "a".
INSTANTIATE_TEST_SUITE_P(
    Pieces, SplitFieldsTest,
    testing::Values(SplitCase{"a;b;c", ";", {"a", "b", "c"}}, SplitCase{"", ";", {""}},
                    SplitCase{"a;", ";", {"a", ""}}, SplitCase{";a", ";", {"", "a"}},
                    SplitCase{";;", ";", {"", "", ""}}, SplitCase{"abc", ";", {"abc"}},
                    SplitCase{"xabyabz", "ab", {"x", "y", "z"}}, SplitCase{"aaa", "aa", {"", "a"}},
                    SplitCase{" a | b ", "|", {" a ", " b "}},
                    SplitCase{"\xcc\xee;\xf1", ";", {"\xcc\xee", "\xf1"}}));

TEST(SplitFieldsReuse, EmptyDelimiterLeavesTheListUntouched) {
    FieldList list;
    SplitFields(list, ";", "a;b");
    SplitFields(list, "", "x;y;z");
    EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"a", "b"}));

    FieldList fresh;
    SplitFields(fresh, "", "x");
    EXPECT_FALSE(fresh.Allocated);
    EXPECT_EQ(fresh.Count, 0);
}

TEST(SplitFieldsReuse, ASecondSplitReplacesEveryItem) {
    FieldList list;
    SplitFields(list, ";", "1;2;3;4;5");
    SplitFields(list, ";", "x;y");
    EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"x", "y"}));
    // Index 2 held "3" after the first split; it must not show through now that Count is 2.
    EXPECT_EQ(FieldAt(list, 2), "");
}

TEST(SplitFieldsReuse, TextMayBeOneOfTheListsOwnItems) {
    FieldList list;
    SplitFields(list, "|", "a;b|c");
    // The text lies in the list being refilled, so the pieces must come from the old "a;b" even as
    // item 0 becomes "a".
    SplitFields(list, ";", list.Items[0]);
    EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"a", "b"}));
}

TEST(FieldAt, OutsideTheListGivesEmptyText) {
    FieldList list;
    EXPECT_EQ(FieldAt(list, 0), "");
    SplitFields(list, ";", "a;b");
    EXPECT_EQ(FieldAt(list, -1), "");
    EXPECT_EQ(FieldAt(list, list.Count), "");
    EXPECT_EQ(FieldAt(list, 1), "b");
}

struct IntCase {
    std::string field;
    std::int32_t expected;
};

class FieldToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(FieldToIntTest, ReadsTheLeadingWholeNumber) {
    EXPECT_EQ(FieldToInt(GetParam().field), GetParam().expected) << '"' << GetParam().field << '"';
}

// Numbers wrap modulo 2^32: 4294967297 gives 1 and 2147483648 gives the lowest 32-bit value. Byte
// A0 is not skipped as white space, and its literal is split so that the 9 stays out of the hex
// escape.
INSTANTIATE_TEST_SUITE_P(Numbers, FieldToIntTest,
                         testing::Values(IntCase{" 42", 42}, IntCase{"-7", -7}, IntCase{"+5", 5},
                                         IntCase{"12abc", 12}, IntCase{"4.7", 4}, IntCase{"abc", 0},
                                         IntCase{"", 0}, IntCase{"- 5", 0}, IntCase{"+-5", 0},
                                         IntCase{"\t\n\v\f\r 9", 9},
                                         IntCase{"\xa0"
                                                 "9",
                                                 0},
                                         IntCase{"007", 7}, IntCase{"2147483647", 2147483647},
                                         IntCase{"2147483648", -2147483647 - 1},
                                         IntCase{"4294967296", 0}, IntCase{"4294967297", 1},
                                         IntCase{"-2147483648", -2147483647 - 1},
                                         IntCase{"-4294967295", 1}));

}  // namespace
}  // namespace velmaro
