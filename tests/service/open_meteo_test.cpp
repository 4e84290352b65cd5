/*
 * Checks the provider whose answers hold parallel arrays of daily values and hourly pressures: the
 * request, the conversion of codes, wind and pressure, and the parser. Parser tests edit one
 * stored answer as text, so their search strings must match its exact spelling. They keep two
 * outcomes apart: missing data ends the list of days early, while a wrong type, unit, range or
 * date refuses the whole answer.
 */
#include "provider/open_meteo.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/file_io.h"

namespace velmaro::service {
namespace {

using namespace std::chrono;

std::string Fixture() {
    return ReadBytes(VELMARO_TEST_DATA "/open-meteo/moscow-7-days.json").value();
}

TEST(OpenMeteoQuery, AsksForTheStationsDailyValuesAndHourlyPressure) {
    // The units asked for here are the ones the parser insists on. With timezone=auto the times
    // come back in the station's local time, so the 03:00 and 15:00 pressures can be looked up
    // without any conversion.
    EXPECT_EQ(OpenMeteoQuery({55.83, 37.62, 156, {}}),
              "/v1/forecast?latitude=55.83&longitude=37.62&elevation=156"
              "&daily=weather_code,temperature_2m_max,temperature_2m_min,wind_speed_10m_max,"
              "wind_direction_10m_dominant,precipitation_probability_max"
              "&hourly=surface_pressure&wind_speed_unit=ms&timezone=auto&forecast_days=7");
    EXPECT_NE(OpenMeteoQuery({-62.2, -179, -3.5, {}})
                  .find("latitude=-62.2&longitude=-179&elevation=-3.5"),
              std::string::npos);
}

// One row of the table: codes that share a condition.
struct ConditionCase {
    std::vector<int> codes;
    std::int32_t condition;
};

class ConditionTest : public testing::TestWithParam<ConditionCase> {};

// The wind of 3 is too weak for a blizzard, so snow codes give the condition of their row.
TEST_P(ConditionTest, EveryWmoCodeOfTheRowGivesItsCondition) {
    for (const int code : GetParam().codes)
        EXPECT_EQ(ConditionForWmoCode(code, 3), GetParam().condition) << code;
}

// The last row holds codes that no other row has, also a negative one and one past 99, and they
// all fall back to 16.
INSTANTIATE_TEST_SUITE_P(Table, ConditionTest,
                         testing::Values(ConditionCase{{0, 1}, 7}, ConditionCase{{2}, 6},
                                         ConditionCase{{3, 45, 48}, 5},
                                         ConditionCase{{51, 53, 55, 61}, 11},
                                         ConditionCase{{56, 57}, 15}, ConditionCase{{63, 65}, 1},
                                         ConditionCase{{66, 67}, 4}, ConditionCase{{71, 77}, 13},
                                         ConditionCase{{73, 75, 86}, 2}, ConditionCase{{80}, 10},
                                         ConditionCase{{81, 82}, 9}, ConditionCase{{85}, 12},
                                         ConditionCase{{95}, 8}, ConditionCase{{96, 99}, 3},
                                         ConditionCase{{4, 10, 50, 70, 78, 90, 100, -1}, 16}));

TEST(ConditionForWmoCode, SnowWithAStrongWindIsABlizzard) {
    // 15 is the first speed that turns snow into a blizzard; 14 leaves the code's own condition.
    for (const int code : {71, 73, 75, 77, 85, 86}) {
        EXPECT_EQ(ConditionForWmoCode(code, 15), 17) << code;
        EXPECT_EQ(ConditionForWmoCode(code, 30), 17) << code;
        EXPECT_NE(ConditionForWmoCode(code, 14), 17) << code;
    }
    // These codes carry no snow, so even a wind of 25 does not change them into a blizzard.
    for (const int code : {0, 3, 61, 65, 95}) EXPECT_NE(ConditionForWmoCode(code, 25), 17) << code;
}

TEST(MillimetresOfMercury, ConvertsHectopascalsAndRounds) {
    EXPECT_EQ(MillimetresOfMercury(1013.25), 760);
    EXPECT_EQ(MillimetresOfMercury(1000.0), 750);
    EXPECT_EQ(MillimetresOfMercury(990.0), 743);
    EXPECT_EQ(MillimetresOfMercury(985.3), 739);
}

TEST(ParseOpenMeteoForecast, ReadsARecordedAnswer) {
    const auto forecast = ParseOpenMeteoForecast(Fixture());
    ASSERT_TRUE(forecast.has_value());
    EXPECT_EQ(forecast->utcOffsetSeconds, 10800);
    ASSERT_EQ(forecast->days.size(), 7u);
    const ForecastDay& first = forecast->days[0];
    EXPECT_EQ(first.date, year{2026} / December / 17);
    EXPECT_EQ(first.dayTemp, -3);  // -2.5 rounds away from zero
    EXPECT_EQ(first.nightTemp, -7);
    EXPECT_EQ(first.condition, 5);
    EXPECT_EQ(first.windDir, 226);  // 225.5
    EXPECT_EQ(first.windSpeed, 4);
    EXPECT_EQ(first.precipChance, 10);
    EXPECT_EQ(first.nightPressure, 750);  // 1000.0 hPa at 03:00, not another hour's
    EXPECT_EQ(first.dayPressure, 760);    // 1013.25 hPa at 15:00

    const ForecastDay& second = forecast->days[1];
    EXPECT_EQ(second.dayTemp, -1);    // -0.5
    EXPECT_EQ(second.nightTemp, -5);  // -4.5
    EXPECT_EQ(second.windSpeed, 15);  // 14.5, and with snow (73) a blizzard
    // The rounded speed decides: 14.5 is below the limit of 15, but it becomes 15 first.
    EXPECT_EQ(second.condition, 17);
    // 359.6 rounds up to 360 and is not turned into 0.
    EXPECT_EQ(second.windDir, 360);
    EXPECT_EQ(second.precipChance, std::nullopt);  // null: unknown, not 0
    EXPECT_EQ(second.nightPressure, 743);
    EXPECT_EQ(second.dayPressure, 739);

    EXPECT_EQ(forecast->days[2].nightTemp, 0);  // -0.4
    EXPECT_EQ(forecast->days[2].condition, 11);
    EXPECT_EQ(forecast->days[6].date, year{2026} / December / 23);
}

// Replaces the first match of `from` in the fixture.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    // The text is a copy, so the caller's fixture stays as it was. If the fixture changes and the
    // search string is gone, this names it before replace throws.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(ParseOpenMeteoForecast, AMissingPrecipitationChanceIsUnknown) {
    // Removes the key together with the comma before it, so that the JSON stays valid and only the
    // chance is missing. All seven days must remain, since the chance is optional.
    const std::string json =
        Edited(Fixture(), ",\"precipitation_probability_max\":[10,null,80,0,60,40,5]", "");
    const auto forecast = ParseOpenMeteoForecast(json);
    ASSERT_TRUE(forecast.has_value());
    EXPECT_EQ(forecast->days.size(), 7u);
    for (const ForecastDay& day : forecast->days) EXPECT_EQ(day.precipChance, std::nullopt);
}

TEST(ParseOpenMeteoForecast, DaysEndAtTheFirstIncompleteOne) {
    // The fourth night temperature becomes null, so the 17th, 18th and 19th remain. Later days are
    // dropped even where they are complete, because the list may not have a gap.
    const auto forecast =
        ParseOpenMeteoForecast(Edited(Fixture(), "[-7.4,-4.5,-0.4,-3.0,", "[-7.4,-4.5,-0.4,null,"));
    ASSERT_TRUE(forecast.has_value());
    EXPECT_EQ(forecast->days.size(), 3u);
    // The 20th loses its 15:00 entry. The pressure of 15:30 does not stand in for it, so the days
    // again end after three.
    const auto noPressure =
        ParseOpenMeteoForecast(Edited(Fixture(), "\"2026-12-20T15:00\"", "\"2026-12-20T15:30\""));
    ASSERT_TRUE(noPressure.has_value());
    EXPECT_EQ(noPressure->days.size(), 3u);
}

TEST(ParseOpenMeteoForecast, WhereTheProviderHasNoValuesTheDaysEnd) {
    // Nulls say the provider has no data there: an answer, with fewer days.
    const auto twoDays = ParseOpenMeteoForecast(Edited(Fixture(), "[3,73,61,", "[3,73,null,"));
    ASSERT_TRUE(twoDays.has_value());
    EXPECT_EQ(twoDays->days.size(), 2u);
}

TEST(ParseOpenMeteoForecast, RefusesWhatWasNotAskedFor) {
    const std::string fixture = Fixture();
    // Some of these are no JSON or lack what is needed, others are well-formed but wrong inside:
    // 30 February is no date, and 1e308 is a valid number far beyond any temperature. Renamed keys
    // keep the JSON valid while the part that is looked for is gone.
    for (const std::string& json :
         {std::string(), std::string("garbage"), std::string("[]"), std::string("{}"),
          std::string("{\"error\":true,\"reason\":\"Latitude must be in range of -90 to 90°.\"}"),
          fixture.substr(0, fixture.size() / 2), Edited(fixture, "[3,73,61,", "[3,\"x\",61,"),
          Edited(fixture, "\"2026-12-18\"", "\"2026-02-30\""),
          Edited(fixture, "[-2.5,-0.5,", "[-2.5,1e308,"),
          Edited(fixture, "\"hourly\":{", "\"hourly_\":{"),
          // Units other than those asked for.
          Edited(fixture, "\"temperature_2m_max\":\"°C\"", "\"temperature_2m_max\":\"°F\""),
          Edited(fixture, "\"wind_speed_10m_max\":\"m/s\"", "\"wind_speed_10m_max\":\"km/h\""),
          Edited(fixture, "\"surface_pressure\":\"hPa\"", "\"surface_pressure\":\"mmHg\""),
          Edited(fixture, "\"daily_units\":", "\"daily_units_\":")}) {
        // Prints only the first 80 characters, as most cases are nearly the whole fixture.
        EXPECT_FALSE(ParseOpenMeteoForecast(json).has_value()) << json.substr(0, 80);
    }
}

// Values that make no sense are refused as a whole, so that the station gets the
// failure path (a cached forecast or 503), never absurd numbers.
TEST(ParseOpenMeteoForecast, RefusesValuesBeyondTheirUnitsRange) {
    const std::string fixture = Fixture();
    // Each pair changes one value and leaves the rest valid. 4294967296 is two to the power of 32
    // and would become 0 if cut to 32 bits, so the offset must be checked before it is narrowed.
    // 86400 seconds are a whole day and refused, while -64800, eighteen hours, is accepted below.
    const std::pair<const char*, const char*> edits[] = {
        {"[10,null,80,", "[150,null,80,"},  // a chance of 150 %
        {"[10,null,80,", "[-1,null,80,"},
        {"[225.5,359.6,", "[720,359.6,"},  // a direction of 720°
        {"[225.5,359.6,", "[-0.5,359.6,"},
        {"[-2.5,-0.5,", "[900000,-0.5,"},  // warmer than the Earth was
        {"[-7.4,-4.5,", "[-150,-4.5,"},
        {"[4.3,14.5,", "[200,14.5,"},  // wind beyond any record
        {"[4.3,14.5,", "[-3,14.5,"},
        {"[3,73,61,", "[3.5,73,61,"},  // a code is a whole number
        {"[3,73,61,", "[100,73,61,"},
        {"1001.0,1001.7,1002.4,1000.0", "1001.0,1001.7,1002.4,5000.0"},  // 03:00's pressure
        {"1001.0,1001.7,1002.4,1000.0", "1001.0,1001.7,1002.4,100.0"},
        {"\"2026-12-17\"", "\"0000-12-17\""},  // a year no date of the program has
        {"\"2026-12-18\"", "\"2026-12-19\""},  // days that do not follow each other
        {"\"utc_offset_seconds\":10800", "\"utc_offset_seconds\":4294967296"},
        {"\"utc_offset_seconds\":10800", "\"utc_offset_seconds\":86400"},
        {"\"utc_offset_seconds\":10800", "\"utc_offset_seconds\":3.5"}};
    // The replacement text is printed on failure because several edits share the same search
    // string.
    for (const auto& [from, to] : edits)
        EXPECT_FALSE(ParseOpenMeteoForecast(Edited(fixture, from, to)).has_value()) << to;
    // The edges of each range are the provider's to use.
    for (const auto& [from, to] :
         {std::pair{"[10,null,80,", "[100,null,0,"}, std::pair{"[225.5,359.6,", "[360,0,"},
          std::pair{"[-2.5,-0.5,", "[70,-0.5,"}, std::pair{"[-7.4,-4.5,", "[-100,-4.5,"},
          std::pair{"\"utc_offset_seconds\":10800", "\"utc_offset_seconds\":-64800"}})
        EXPECT_TRUE(ParseOpenMeteoForecast(Edited(fixture, from, to)).has_value()) << to;
}

}  // namespace
}  // namespace velmaro::service
