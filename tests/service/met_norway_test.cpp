/*
 * Checks the provider whose answers are a time series in UTC: the request for a station, the
 * condition for a symbol and wind speed, the pressure at the station's height, and the cutting of
 * the series into local days. The parser takes the altitude and the UTC offset as arguments,
 * because the pressures and the borders of the days depend on them. Parse tests start from one
 * stored answer and either check its days or change one thing and expect a refusal.
 */
#include "provider/met_norway.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "platform/file_io.h"
#include "protocol/conditions.h"
#include "provider/open_meteo.h"

namespace velmaro::service {
namespace {

using namespace std::chrono;

// An answer in Locationforecast 2.0's format for Moscow from 09:00 UTC on 17
// December 2026: hourly for two and a half days, then every six hours.
std::string Fixture() {
    return ReadBytes(VELMARO_TEST_DATA "/met-norway/moscow-complete.json").value();
}

// In seconds. With it, 21:00 UTC is already midnight of the next day in Moscow.
constexpr int kMoscow = 3 * 3600;

TEST(MetNorwayQueryTest, AsksWithFourDecimalsAtMostAndTheStationsHeight) {
    EXPECT_EQ(MetNorwayQuery({55.83, 37.62, 156, {}}),
              "/weatherapi/locationforecast/2.0/complete?lat=55.83&lon=37.62&altitude=156");
    // Coordinates are rounded and not cut: -37.616666 becomes -37.6167. The height becomes a whole
    // number, 155.6 giving 156.
    EXPECT_EQ(MetNorwayQuery({55.833333, -37.616666, 155.6, {}}),
              "/weatherapi/locationforecast/2.0/complete?lat=55.8333&lon=-37.6167&altitude=156");
    // -0.00001 rounds to zero at four decimals and must be written as 0, without the minus sign.
    EXPECT_EQ(MetNorwayQuery({-0.00001, 180, -28, {}}),
              "/weatherapi/locationforecast/2.0/complete?lat=0&lon=180&altitude=-28");
}

// Every symbol the provider has, each with the condition the program shows for it.
TEST(MetNorwaySymbolsTest, EverySymbolCodeHasItsCondition) {
    // The endings for day, night and polar twilight do not change the condition. Rain showers stay
    // partly cloudy at any strength, while sleet and snow showers do so only when light. The
    // double s in two of the light thunder codes is the provider's own spelling and must stay. An
    // unknown or empty code gets a general cloudy condition instead of failing.
    const struct {
        const char* code;
        std::int32_t condition;
    } cases[] = {
        {"clearsky_day", kFewCloudsDry},
        {"clearsky_night", kFewCloudsDry},
        {"clearsky_polartwilight", kFewCloudsDry},
        {"fair_day", kFewCloudsDry},
        {"partlycloudy_night", kPartlyCloudyDry},
        {"cloudy", kCloudyDry},
        {"fog", kCloudyDry},
        {"lightrain", kCloudyLightRain},
        {"rain", kCloudyRain},
        {"heavyrain", kCloudyRain},
        {"lightrainshowers_day", kPartlyCloudyLightRain},
        {"rainshowers_night", kPartlyCloudyRain},
        {"heavyrainshowers_polartwilight", kPartlyCloudyRain},
        {"lightsleet", kCloudyLightPrecipitation},
        {"sleet", kCloudyPrecipitation},
        {"heavysleet", kCloudyPrecipitation},
        {"lightsleetshowers_day", kPartlyCloudyLightPrecipitation},
        {"sleetshowers_day", kCloudyPrecipitation},
        {"heavysleetshowers_night", kCloudyPrecipitation},
        {"lightsnow", kCloudyLightSnow},
        {"snow", kCloudySnow},
        {"heavysnow", kCloudySnow},
        {"lightsnowshowers_day", kPartlyCloudyLightSnow},
        {"snowshowers_night", kCloudySnow},
        {"heavysnowshowers_day", kCloudySnow},
        {"lightrainandthunder", kCloudyThunderstorm},
        {"rainandthunder", kCloudyThunderstorm},
        {"heavyrainandthunder", kCloudyThunderstorm},
        {"lightrainshowersandthunder_day", kCloudyThunderstorm},
        {"rainshowersandthunder_night", kCloudyThunderstorm},
        {"heavyrainshowersandthunder_day", kCloudyThunderstorm},
        {"lightsleetandthunder", kCloudyThunderstorm},
        {"sleetandthunder", kCloudyThunderstorm},
        {"heavysleetandthunder", kCloudyThunderstorm},
        {"lightssleetshowersandthunder_day", kCloudyThunderstorm},
        {"sleetshowersandthunder_night", kCloudyThunderstorm},
        {"heavysleetshowersandthunder_day", kCloudyThunderstorm},
        {"lightsnowandthunder", kCloudyThunderstorm},
        {"snowandthunder", kCloudyThunderstorm},
        {"heavysnowandthunder", kCloudyThunderstorm},
        {"lightssnowshowersandthunder_day", kCloudyThunderstorm},
        {"snowshowersandthunder_night", kCloudyThunderstorm},
        {"heavysnowshowersandthunder_day", kCloudyThunderstorm},
        {"a-symbol-from-a-later-version", kCloudyNoMuchPrecipitation},
        {"", kCloudyNoMuchPrecipitation},
    };
    // A wind of 5 is below the blizzard limit, so the snow rows show their own conditions.
    for (const auto& c : cases) EXPECT_EQ(ConditionForSymbolCode(c.code, 5), c.condition) << c.code;
}

// The limit itself already counts as a blizzard and one less does not. Thunder is stronger than
// the wind rule: snow with thunder stays a thunderstorm even at 30.
TEST(MetNorwaySymbolsTest, SnowInAStrongWindIsABlizzardAndRainIsNot) {
    for (const char* snow : {"lightsnow", "heavysnow", "snowshowers_day", "lightsnowshowers_night"})
        EXPECT_EQ(ConditionForSymbolCode(snow, kBlizzardWind), kBlizzard) << snow;
    EXPECT_EQ(ConditionForSymbolCode("heavysnow", kBlizzardWind - 1), kCloudySnow);
    EXPECT_EQ(ConditionForSymbolCode("heavyrain", 30), kCloudyRain);
    EXPECT_EQ(ConditionForSymbolCode("snowandthunder", 30), kCloudyThunderstorm);
}

TEST(MetNorwayPressureTest, SeaLevelPressureFallsWithTheStationsHeight) {
    // At height 0 nothing is taken off, whatever the temperature.
    EXPECT_DOUBLE_EQ(PressureAtAltitude(1013.25, 0, 15), 1013.25);
    // Cold air is denser, so pressure falls faster with height; here 156 m at -10 °C cost about 20
    // hPa.
    EXPECT_NEAR(PressureAtAltitude(1013.25, 156, -10), 993.0, 0.1);
    // About 100 hPa less a kilometre up in a mild air.
    EXPECT_NEAR(PressureAtAltitude(1013.25, 1000, 8.5), 898.7, 0.5);
}

TEST(MetNorwayParseTest, CutsTheTimeSeriesIntoTheStationsDays) {
    const auto forecast = ParseMetNorwayForecast(Fixture(), 156, kMoscow);
    ASSERT_TRUE(forecast.has_value());
    EXPECT_EQ(forecast->utcOffsetSeconds, kMoscow);
    // From what is left of the 17th to the 25th, the last day whose hours span its noon.
    ASSERT_EQ(forecast->days.size(), 9u);
    for (std::size_t i = 0; i < forecast->days.size(); ++i) {
        const ForecastDay& day = forecast->days[i];
        // The dates must run on without a gap, since a day's place in the list also tells which
        // day it is.
        EXPECT_EQ(sys_days(day.date), sys_days(year{2026} / December / 17) + days(i));
        EXPECT_LE(day.nightTemp, day.dayTemp);
        EXPECT_TRUE(IsCondition(day.condition));
    }
    // The 18th, the first day with all its hours: the series starts at 09:00 UTC on the 17th,
    // which is already noon in Moscow. Pressures are in millimetres of mercury, so 745 is about
    // 993 hPa.
    const ForecastDay& second = forecast->days[1];
    // The period that starts at noon, 09:00 UTC: light snow.
    EXPECT_EQ(second.condition, kCloudyLightSnow);
    // 00:00 and 12:00 UTC, 03:00 and 15:00 in Moscow, at the station's 156 m.
    EXPECT_EQ(second.nightPressure, 745);
    EXPECT_EQ(second.dayPressure, 744);
    // The highest chance of its periods; its lowest and highest of hours and periods.
    EXPECT_EQ(second.precipChance, 41);
    EXPECT_EQ(second.nightTemp, -18);
    EXPECT_EQ(second.dayTemp, -5);
}

TEST(MetNorwayParseTest, RefusesWhatIsNotSuchAnAnswer) {
    const std::string good = Fixture();
    // Parses the good answer anew for each case, so that changes do not add up. Indexing a JSON
    // object with an unknown key adds that key, so a mistyped path here would not fail by itself.
    const auto changed = [&](auto change) {
        nlohmann::json answer = nlohmann::json::parse(good);
        change(answer);
        return answer.dump();
    };
    // The return type is spelled out because plain deduction would return a copy, and the edits
    // would then never reach the answer.
    const auto first = [](nlohmann::json& answer) -> nlohmann::json& {
        return answer["properties"]["timeseries"][0]["data"];
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"not JSON", "<html>Service Unavailable</html>"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"other units", changed([](auto& a) {
             // Only the unit's name changes. The numbers still look plausible, so the ranges alone
             // would not reveal it.
             a["properties"]["meta"]["units"]["air_temperature"] = "fahrenheit";
         })},
        {"no time series", changed([](auto& a) { a["properties"].erase("timeseries"); })},
        {"a temperature no place has",
         changed([&](auto& a) { first(a)["instant"]["details"]["air_temperature"] = 200; })},
        {"a speed as text",
         changed([&](auto& a) { first(a)["instant"]["details"]["wind_speed"] = "4"; })},
        {"a chance over 100", changed([&](auto& a) {
             first(a)["next_6_hours"]["details"]["probability_of_precipitation"] = 120;
         })},
        {"hours out of order", changed([](auto& a) {
             // Both entries stay valid by themselves; only their order is wrong.
             std::swap(a["properties"]["timeseries"][0], a["properties"]["timeseries"][1]);
         })},
        {"a time that is none", changed([](auto& a) {
             // The text has the right shape, but there is no hour 25.
             a["properties"]["timeseries"][0]["time"] = "2026-12-17T25:00:00Z";
         })},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ParseMetNorwayForecast(c.text, 156, kMoscow).has_value()) << c.what;
}

TEST(MetNorwayParseTest, AnAnswerWithoutHoursHasNoDays) {
    // An empty series with the right units is a valid answer with no days, unlike an answer that
    // lacks the series, which is refused. Callers must therefore check for days as well as for a
    // value.
    const auto forecast = ParseMetNorwayForecast(
        R"({"type":"Feature","properties":{"meta":{"units":{"air_temperature":"celsius",)"
        R"("wind_speed":"m/s","wind_from_direction":"degrees","air_pressure_at_sea_level":"hPa"}},)"
        R"("timeseries":[]}})",
        156, kMoscow);
    ASSERT_TRUE(forecast.has_value());
    EXPECT_TRUE(forecast->days.empty());
}

}  // namespace
}  // namespace velmaro::service
