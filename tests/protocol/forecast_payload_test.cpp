/*
 * Checks how a forecast answer becomes three days of weather and how the separate official texts
 * are laid over them. The forecast is Base64 around text with nine semicolon-separated fields a
 * day; the official answer is text divided by bars. Both decoders change the days passed in, so
 * the tests mostly start from filled ones to see what is replaced and what stays. The last test
 * runs encoders against decoders, which ties the two sides of each format together.
 */
#include "protocol/forecast_payload.h"

#include <string>

#include <gtest/gtest.h>

#include "protocol/official_text.h"
#include "text/base64.h"
#include "text/windows1251.h"

namespace velmaro {
namespace {

// Three days of nine fields make 27, the fewest accepted. No field has the same value on two days,
// so a value taken from the wrong day shows.
const std::string kThreeDays =
    "2011-03-14;-5;2;6;200;4;30;745;748;"
    "2011-03-15;-7;0;1;90;0;10;750;752;"
    "2011-03-16;-1;3;17;360;12;90;740;741";

// Base64 is plain ASCII, so each char widens to one char16_t.
std::u16string Encoded(const std::string& payload) {
    const std::string base64 = EncodeBase64(payload);
    return std::u16string(base64.begin(), base64.end());
}

// Date and Condition are carried by the payload and get replaced; Text is not and must survive
// decoding.
WeatherDays PreviousDays() {
    WeatherDays days;
    days[0].Date = u"2000-01-01";
    days[0].Condition = 3;
    days[1].Text = u"старый текст";
    return days;
}

TEST(DecodeForecastPayload, FillsAllThreeDays) {
    WeatherDays days = PreviousDays();
    ASSERT_TRUE(DecodeForecastPayload(Encoded(kThreeDays), days));

    const TWeather first{u"2011-03-14", -5, 2, 6, 200, 4, 30, 745, 748, u""};
    EXPECT_EQ(days[0], first);
    const TWeather second{u"2011-03-15", -7, 0, 1, 90, 0, 10, 750, 752, u"старый текст"};
    EXPECT_EQ(days[1], second);
    EXPECT_EQ(days[2].Date, u"2011-03-16");
    EXPECT_EQ(days[2].Condition, 17);
    EXPECT_EQ(days[2].DayPressure, 741);
}

struct PayloadCase {
    const char* name;
    std::u16string response;
    bool accepted;
};

class PayloadFieldCount : public testing::TestWithParam<PayloadCase> {};

TEST_P(PayloadFieldCount, NeedsAtLeast27Fields) {
    WeatherDays days = PreviousDays();
    EXPECT_EQ(DecodeForecastPayload(GetParam().response, days), GetParam().accepted);
    // A refused payload must not be applied in part, so the days are compared whole with a fresh
    // set.
    if (!GetParam().accepted) {
        EXPECT_EQ(days, PreviousDays());
    }
}

// Cutting at the last semicolon leaves 26 fields; adding "x;y" makes 29, and the surplus does no
// harm. The zero byte at offset 40 falls inside the second date (the first day takes 35
// characters), and since the text ends there, only ten fields remain.
INSTANTIATE_TEST_SUITE_P(
    Payloads, PayloadFieldCount,
    testing::Values(
        PayloadCase{"TwentySix", Encoded(kThreeDays.substr(0, kThreeDays.rfind(';'))), false},
        PayloadCase{"TwentySeven", Encoded(kThreeDays), true},
        PayloadCase{"TrailingSemicolon", Encoded(kThreeDays + ";"), true},
        PayloadCase{"TwentyNine", Encoded(kThreeDays + ";x;y"), true},
        PayloadCase{"Empty", u"", false}, PayloadCase{"NotBase64", u"no data here", false},
        PayloadCase{"CrLfAfterGroups", Encoded(kThreeDays) + u"\r\n", true},
        PayloadCase{
            "ZeroByteCutsTheText",
            Encoded(kThreeDays.substr(0, 40) + std::string(1, '\0') + kThreeDays.substr(40)),
            false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeForecastPayload, MalformedNumbersFollowTheWholeNumberRule) {
    std::string payload = kThreeDays;
    // Text without leading digits reads as 0, and "12mm" reads as 12 because reading stops at the
    // first character that is no digit. Neither refuses the payload.
    payload.replace(payload.find("-5"), 2, "abc");
    payload.replace(payload.find(";2;"), 3, ";12mm;");
    WeatherDays days;
    ASSERT_TRUE(DecodeForecastPayload(Encoded(payload), days));
    EXPECT_EQ(days[0].NightTemp, 0);
    EXPECT_EQ(days[0].DayTemp, 12);
}

TEST(DecodeForecastPayload, HighBytesAreReadAsLatin1) {
    // 0xE9 is "é" in ISO-8859-1, whose best fit in the code page is "e".
    WeatherDays days;
    // substr(10) cuts off the first date, leaving "d" and the byte 0xE9 as that field. Read as
    // Windows-1251 the byte would be "й", so the result tells the two readings apart.
    ASSERT_TRUE(DecodeForecastPayload(Encoded("d\xe9" + kThreeDays.substr(10)), days));
    EXPECT_EQ(days[0].Date, u"de");
}

// Six bars make seven fields: a date and a text for each day, then an empty field after the last
// bar.
const std::u16string kOfficial = u"2011-03-14|Ясно.|2011-03-15|Снег.|2011-03-16|Дождь.|";

struct OfficialCase {
    const char* name;
    std::u16string response;
    std::string station;
    bool applied;
};

class ApplyOfficialTextTest : public testing::TestWithParam<OfficialCase> {};

TEST_P(ApplyOfficialTextTest, NeedsSevenFieldsAndStation27612) {
    const OfficialCase& c = GetParam();
    WeatherDays days = PreviousDays();
    // The official text carries no numbers; this value and the Condition from PreviousDays() show
    // below that they are left alone.
    days[2].DayTemp = 5;
    const WeatherDays before = days;
    EXPECT_EQ(ApplyOfficialText(c.response, c.station, days), c.applied);
    if (!c.applied) {
        EXPECT_EQ(days, before);
        return;
    }
    EXPECT_EQ(days[0].Date, u"2011-03-14");
    EXPECT_EQ(days[0].Text, u"Ясно.");
    EXPECT_EQ(days[1].Text, u"Снег.");
    EXPECT_EQ(days[2].Date, u"2011-03-16");
    EXPECT_EQ(days[2].Text, u"Дождь.");
    EXPECT_EQ(days[2].DayTemp, 5);
    EXPECT_EQ(days[0].Condition, 3);
}

// Without its last bar the answer has six fields and is refused, although all three texts are
// there. Spaces before the station number are accepted, an empty station is not.
INSTANTIATE_TEST_SUITE_P(
    Official, ApplyOfficialTextTest,
    testing::Values(OfficialCase{"SevenFields", kOfficial, "27612", true},
                    OfficialCase{"SixFields", kOfficial.substr(0, kOfficial.size() - 1), "27612",
                                 false},
                    OfficialCase{"MoreFields", kOfficial + u"extra|", "27612", true},
                    OfficialCase{"OtherStation", kOfficial, "27611", false},
                    OfficialCase{"EmptyStation", kOfficial, "", false},
                    OfficialCase{"LeadingSpaces", kOfficial, "  27612", true},
                    OfficialCase{"EmptyAnswer", u"", "27612", false}),
    [](const auto& info) { return std::string(info.param.name); });

// What the service encodes, the program decodes to the same days: every field in its
// place, texts through the code page.
TEST(ForecastPayload, TheEncoderAndTheDecoderAgree) {
    WeatherDays sent;
    // Each field follows its own formula, so swapped fields or days show. For n = 1 the condition
    // is 1 + 8 = 9 and the whole day reads 2026-12-18;-21;4;9;45;8;10;741;749. Text stays empty,
    // as the payload does not carry it.
    for (std::size_t d = 0; d < kForecastDays; ++d) {
        const auto n = static_cast<std::int32_t>(d);
        sent[d] = {u"2026-12-1" + std::u16string(1, char16_t(u'7' + n)),
                   -20 - n,
                   3 + n,
                   1 + 8 * n,
                   45 * n,
                   7 + n,
                   10 * n,
                   740 + n,
                   750 - n,
                   u""};
    }
    const std::string encoded = EncodeForecastPayload(sent);
    WeatherDays received;
    ASSERT_TRUE(DecodeForecastPayload(std::u16string(encoded.begin(), encoded.end()), received));
    EXPECT_EQ(received, sent);
    // The exact text is checked too, because an encoder and a decoder sharing one mistake would
    // still agree with each other.
    EXPECT_EQ(DecodeBase64Lenient(std::u16string(encoded.begin(), encoded.end())),
              "2026-12-17;-20;3;1;0;7;0;740;750;2026-12-18;-21;4;9;45;8;10;741;749;"
              "2026-12-19;-22;5;17;90;9;20;742;748");

    WeatherDays official = sent;
    for (TWeather& day : official) day.Text = u"Ясно, ветер " + day.Date + u".";
    // Starting from the sent days leaves Text as the only difference that the official answer has
    // to supply.
    WeatherDays applied = sent;
    ASSERT_TRUE(ApplyOfficialText(ToWideText(EncodeOfficialText(official)), "27612", applied));
    EXPECT_EQ(applied, official);
}

}  // namespace
}  // namespace velmaro
