#include "provider/forecast_generator.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "protocol/conditions.h"
#include "text/fnv1a.h"

namespace velmaro::service {
namespace {

// From its own basis, which is not FNV's: the generated numbers that the tests and
// the demonstration pages show were made so, and stay so.
std::uint64_t Hash(std::string_view text, std::uint64_t seed) {
    return Fnv1a(text, 1469598103934665603ULL ^ seed);
}

int DayOfYear(std::chrono::year_month_day date) {
    using namespace std::chrono;
    return (sys_days{date} - sys_days{date.year() / January / 1}).count();
}

ForecastDay GenerateDay(std::string_view stationCode, double latitude,
                        std::chrono::year_month_day date) {
    const std::string key = std::string(stationCode) + "/" + IsoDate(date);
    const auto roll = [&](std::uint64_t seed, int low, int high) {
        return low + static_cast<int>(Hash(key, seed) % static_cast<std::uint64_t>(high - low + 1));
    };

    // About +5 °C a year and 13 degrees of seasonal swing at Moscow's latitude,
    // colder and more extreme further north.
    const double annualMean = 5.0 - 0.95 * (latitude - 56.0);
    const double amplitude = 13.0 + 0.25 * (latitude - 56.0);
    const double season = std::cos(2 * std::numbers::pi * (DayOfYear(date) - 196) / 365.0);

    ForecastDay day;
    day.date = date;
    day.dayTemp = static_cast<int>(std::lround(annualMean + amplitude * season)) + roll(1, -3, 3);
    day.nightTemp = day.dayTemp - roll(2, 3, 9);
    day.precipChance = roll(3, 0, 10) * 10;
    day.windDir = roll(4, 0, 359);
    day.windSpeed = roll(5, 0, 12);
    day.nightPressure = roll(6, 738, 768);
    day.dayPressure = day.nightPressure + roll(7, -3, 3);

    const bool cold = day.dayTemp <= 0;
    if (*day.precipChance <= 20) {
        static constexpr int kDry[] = {kCloudyDry, kPartlyCloudyDry, kFewCloudsDry,
                                       kCloudyNoMuchPrecipitation};
        day.condition = kDry[roll(8, 0, 3)];
    } else if (day.windSpeed >= 11 && cold) {
        day.condition = kBlizzard;
    } else if (cold) {
        static constexpr int kSnow[] = {kCloudySnow, kPartlyCloudyLightSnow, kCloudyLightSnow,
                                        kCloudyPrecipitation};
        day.condition = kSnow[roll(8, 0, 3)];
    } else {
        static constexpr int kRain[] = {kCloudyRain,
                                        kCloudyRainPossibleHail,
                                        kCloudyThunderstorm,
                                        kPartlyCloudyRain,
                                        kPartlyCloudyLightRain,
                                        kCloudyLightRain,
                                        kPartlyCloudyLightPrecipitation,
                                        kCloudyLightPrecipitation};
        day.condition = kRain[roll(8, 0, 7)];
    }
    return day;
}

}  // namespace

std::vector<ForecastDay> GenerateDays(std::string_view stationCode, double latitude,
                                      std::chrono::year_month_day first, int count) {
    using namespace std::chrono;
    std::vector<ForecastDay> result;
    for (int i = 0; i < count; ++i)
        result.push_back(
            GenerateDay(stationCode, latitude, year_month_day{sys_days{first} + days{i}}));
    return result;
}

}  // namespace velmaro::service
