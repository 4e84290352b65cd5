/*
 * Checks the Russian texts made from one day's forecast: the four-line day text, the long and
 * short dates, the official text, and the wind, number and vocabulary pieces they draw on. The
 * weekday name comes from a function passed in, so the expected strings depend on no locale. Plain
 * tests cover composition and lookups outside the tables, while parameterised ones run date and
 * wind cases through a shared body. Bad input splits two ways: the long date throws on an
 * impossible date, whereas the other texts leave the unknown part empty.
 */
#include "forecast/day_texts.h"

#include <string>

#include <gtest/gtest.h>

#include "protocol/conditions.h"
#include "text/utf8.h"

namespace velmaro {
namespace {

// Stands in for the locale: the ISO number makes a wrong weekday visible.
std::u16string WeekdayNumber(int isoWeekday) {
    // Adding to u'0' yields one digit, which is enough for ISO weekdays 1 to 7.
    return u"wd" + std::u16string(1, static_cast<char16_t>(u'0' + isoWeekday));
}

TEST(DayText, ComposesTheFourLines) {
    // The two temperatures and the two pressures are stored night first, but the temperature line
    // prints day first: -5 and 2 become "днём 2°, ночью -5°". Unequal values expose a swap.
    const TWeather day{u"2011-03-15", -5, 2, 5, 200, 3, 20, 745, 748, u""};
    EXPECT_EQ(DayText(day, WeekdayNumber),
              u"wd2, 15 марта: Облачно, без осадков\n"
              u"Температура днём 2°, ночью -5°. Ветер южный 3 м/с.\n"
              u"Атмосферное давление ночью 745 мм рт.ст., днём 748 мм рт.ст.\n"
              u"Вероятность осадков 20%");
}

TEST(DayText, OutOfRangeConditionGivesNoConditionWords) {
    TWeather day{u"2011-03-15", 0, 0, 0, 0, 0, 0, 0, 0, u""};
    // The prefix is 16 characters up to and including the line break; the two more show that the
    // temperature line still follows an empty condition.
    EXPECT_EQ(DayText(day, WeekdayNumber).substr(0, 18), u"wd2, 15 марта: \nТе");
    day.Condition = 18;
    EXPECT_EQ(DayText(day, WeekdayNumber).substr(0, 16), u"wd2, 15 марта: \n");
    day.Condition = 17;
    EXPECT_EQ(DayText(day, WeekdayNumber).substr(0, 22), u"wd2, 15 марта: Метель\n");
}

// The service's pages take the same words in UTF-8: every one, and none outside.
TEST(DayText, TheWordsInUtf8AreTheSameWords) {
    // The loop compares two lookups with each other and would pass if both were empty, so one
    // literal word anchors it.
    EXPECT_EQ(ConditionTextUtf8(kBlizzard), "Метель");
    for (std::int32_t condition = 0; condition <= kConditionCount + 1; ++condition)
        EXPECT_EQ(ConditionTextUtf8(condition), ToUtf8(std::u16string(ConditionText(condition))));
    EXPECT_EQ(MonthNameGenitiveUtf8(3), "марта");
    for (std::int32_t month = 0; month <= 13; ++month)
        EXPECT_EQ(MonthNameGenitiveUtf8(month), ToUtf8(std::u16string(MonthNameGenitive(month))));
}

TEST(DayText, WindTextFollowsDirectionAndSpeed) {
    TWeather day{u"2011-03-15", 0, 0, 5, 361, 4, 0, 0, 0, u""};
    // Direction 361 has no name, and the speed text brings its own leading blank, hence two blanks
    // before the 4.
    EXPECT_NE(DayText(day, WeekdayNumber).find(u"°. Ветер  4 м/с.\n"), std::u16string::npos);
    day.WindSpeed = 0;
    EXPECT_NE(DayText(day, WeekdayNumber).find(u"°. Ветер .\n"), std::u16string::npos);
}

struct DateCase {
    std::u16string date;
    std::u16string longText;
    std::u16string shortText;
};

class DateTextsTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTextsTest, CutsTheDateByPosition) {
    EXPECT_EQ(LongDateText(GetParam().date, WeekdayNumber), GetParam().longText);
    EXPECT_EQ(ShortDateText(GetParam().date), GetParam().shortText);
}

// Month and day are taken from offsets 5 and 8, so the separators and anything after the tenth
// character don't matter. A blank-padded day keeps its blank: "2011- 3- 5" gives " 5 марта".
INSTANTIATE_TEST_SUITE_P(Dates, DateTextsTest,
                         testing::Values(DateCase{u"2011-03-05", u"wd6, 05 марта", u"05 марта"},
                                         DateCase{u"2011/03/05", u"wd6, 05 марта", u"05 марта"},
                                         DateCase{u"2011-03-05T12:00 extra", u"wd6, 05 марта",
                                                  u"05 марта"},
                                         DateCase{u"2012-02-29", u"wd3, 29 февраля", u"29 февраля"},
                                         DateCase{u"2026-12-17", u"wd4, 17 декабря", u"17 декабря"},
                                         DateCase{u"0001-01-01", u"wd1, 01 января", u"01 января"},
                                         DateCase{u"2011- 3- 5", u"wd6,  5 марта", u" 5 марта"}));

class InvalidDateTest : public testing::TestWithParam<std::u16string> {};

TEST_P(InvalidDateTest, LongDateTextRaisesTheDateEncodeError) {
    try {
        LongDateText(GetParam(), WeekdayNumber);
        // FAIL returns from the test at once; an exception of another type passes the catch and is
        // reported by the framework as a failure.
        FAIL() << "no error raised";
    } catch (const DateEncodeError& error) {
        EXPECT_STREQ(error.what(), "Invalid argument to date encode");
    }
}

// A five-digit year shifts the fixed offsets: "10000-01-01" has "-0" where the month is expected.
INSTANTIATE_TEST_SUITE_P(Dates, InvalidDateTest,
                         testing::Values(u"2011-02-30", u"2011-13-01", u"2011-00-10", u"2011-04-31",
                                         u"2013-02-29", u"0000-01-01", u"2011-03-", u"", u"d0",
                                         u"abcd-ef-gh", u"10000-01-01"));

TEST(ShortDateText, DoesNoCalendarCheck) {
    EXPECT_EQ(ShortDateText(u"2011-02-30"), u"30 февраля");
    // A month outside 1..12 has no name.
    EXPECT_EQ(ShortDateText(u"2011-13-30"), u"30 ");
    // Too short to hold a month or a day, so only the blank between them remains.
    EXPECT_EQ(ShortDateText(u"d0"), u" ");
}

TEST(OfficialDayText, IsShortDateBlankAndText) {
    TWeather day;
    day.Date = u"2011-03-15";
    day.Text = u"Облачно.";
    EXPECT_EQ(OfficialDayText(day), u"15 марта Облачно.");
    day.Text.clear();
    EXPECT_EQ(OfficialDayText(day), u"15 марта ");
}

struct WindCase {
    std::int32_t degrees;
    std::u16string_view name;
};

class WindDirectionTest : public testing::TestWithParam<WindCase> {};

TEST_P(WindDirectionTest, PicksTheSector) {
    EXPECT_EQ(WindDirectionText(GetParam().degrees), GetParam().name) << GetParam().degrees;
}

// Both edges of each 45-degree sector are listed. North wraps round zero, covering 338 to 360 and
// 0 to 22.
INSTANTIATE_TEST_SUITE_P(
    SectorEdges, WindDirectionTest,
    testing::Values(WindCase{0, u"северный"}, WindCase{22, u"северный"}, WindCase{338, u"северный"},
                    WindCase{360, u"северный"}, WindCase{23, u"северо-восточный"},
                    WindCase{67, u"северо-восточный"}, WindCase{68, u"восточный"},
                    WindCase{112, u"восточный"}, WindCase{113, u"юго-восточный"},
                    WindCase{157, u"юго-восточный"}, WindCase{158, u"южный"},
                    WindCase{202, u"южный"}, WindCase{203, u"юго-западный"},
                    WindCase{247, u"юго-западный"}, WindCase{248, u"западный"},
                    WindCase{292, u"западный"}, WindCase{293, u"северо-западный"},
                    WindCase{337, u"северо-западный"}, WindCase{-1, u""}, WindCase{361, u""},
                    WindCase{-2147483647 - 1, u""}, WindCase{2147483647, u""}));

TEST(NumberAndSpeedTexts, UsePlainDecimal) {
    EXPECT_EQ(NumberText(0), u"0");
    EXPECT_EQ(NumberText(-5), u"-5");
    EXPECT_EQ(NumberText(745), u"745");
    // The lowest 32-bit value is written as a subtraction because 2147483648 doesn't fit in an int
    // literal.
    EXPECT_EQ(NumberText(-2147483647 - 1), u"-2147483648");
    EXPECT_EQ(WindSpeedText(1), u" 1 м/с.");
    // The full stop belongs to the speed text, so the wind sentence still ends when there is no
    // speed to print.
    EXPECT_EQ(WindSpeedText(0), u".");
    EXPECT_EQ(WindSpeedText(-3), u".");
}

// Both tables count from 1, so 0 is as far outside as 13 for months or 18 for conditions.
TEST(Vocabulary, LookupsOutsideTheTablesAreEmpty) {
    EXPECT_EQ(MonthNameGenitive(1), u"января");
    EXPECT_EQ(MonthNameGenitive(12), u"декабря");
    EXPECT_EQ(MonthNameGenitive(0), u"");
    EXPECT_EQ(MonthNameGenitive(13), u"");
    EXPECT_EQ(ConditionText(1), u"Облачно, дождь");
    EXPECT_EQ(ConditionText(0), u"");
    EXPECT_EQ(ConditionText(18), u"");
}

}  // namespace
}  // namespace velmaro
