#include "provider/open_meteo.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "protocol/conditions.h"
#include "provider/json_member.h"
#include "provider/reading_ranges.h"

namespace velmaro::service {
namespace {

using nlohmann::json;

constexpr double kMmHgPerHectopascal = 0.750062;
constexpr std::int32_t kOtherwise = kCloudyNoMuchPrecipitation;

std::string Number(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Time zones reach from UTC-12 to UTC+14; ±18 h is what ISO 8601 allows.
constexpr int kLargestOffsetSeconds = 18 * 3600;
// The years a date of the program can be: its date functions take 1 to 9999.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

// One value of a daily or hourly series: missing where the provider sends null or
// the series ends (it has no data there), bad where it is anything but a number in
// its range.
struct Reading {
    enum Kind { Value, Missing, Bad } kind = Missing;
    double value = 0;
};

Reading NumberAt(const json& values, std::size_t index, Range range) {
    if (!values.is_array() || index >= values.size() || values[index].is_null()) return {};
    if (!values[index].is_number()) return {Reading::Bad};
    const double value = values[index].get<double>();
    if (!InRange(value, range)) return {Reading::Bad};
    return {Reading::Value, value};
}

// The station's offset from UTC, when it is a whole number of seconds within reach.
std::optional<int> OffsetSeconds(const json& offset) {
    if (offset.is_null()) return 0;
    if (!offset.is_number_integer()) return std::nullopt;
    const auto seconds = offset.get<std::int64_t>();
    if (seconds < -kLargestOffsetSeconds || seconds > kLargestOffsetSeconds) return std::nullopt;
    return static_cast<int>(seconds);
}

std::int32_t Rounded(double value) { return static_cast<std::int32_t>(std::lround(value)); }

bool IsSnow(int wmoCode) {
    return (wmoCode >= 71 && wmoCode <= 77) || wmoCode == 85 || wmoCode == 86;
}

}  // namespace

std::string OpenMeteoQuery(const StationLocation& station) {
    return "/v1/forecast?latitude=" + Number(station.latitude) +
           "&longitude=" + Number(station.longitude) + "&elevation=" + Number(station.altitude) +
           "&daily=weather_code,temperature_2m_max,temperature_2m_min,wind_speed_10m_max,"
           "wind_direction_10m_dominant,precipitation_probability_max"
           "&hourly=surface_pressure&wind_speed_unit=ms&timezone=auto&forecast_days=7";
}

namespace {

// Each WMO weather code Open-Meteo gives and the program's condition for it; a code
// not listed is kOtherwise.
constexpr std::pair<int, std::int32_t> kConditionOfWmoCode[] = {
    {0, kFewCloudsDry},
    {1, kFewCloudsDry},
    {2, kPartlyCloudyDry},
    {3, kCloudyDry},
    {45, kCloudyDry},
    {48, kCloudyDry},
    {51, kCloudyLightRain},
    {53, kCloudyLightRain},
    {55, kCloudyLightRain},
    {61, kCloudyLightRain},
    {56, kCloudyLightPrecipitation},
    {57, kCloudyLightPrecipitation},
    {63, kCloudyRain},
    {65, kCloudyRain},
    {66, kCloudyPrecipitation},
    {67, kCloudyPrecipitation},
    {71, kCloudyLightSnow},
    {77, kCloudyLightSnow},
    {73, kCloudySnow},
    {75, kCloudySnow},
    {86, kCloudySnow},
    {80, kPartlyCloudyLightRain},
    {81, kPartlyCloudyRain},
    {82, kPartlyCloudyRain},
    {85, kPartlyCloudyLightSnow},
    {95, kCloudyThunderstorm},
    {96, kCloudyRainPossibleHail},
    {99, kCloudyRainPossibleHail},
};

}  // namespace

std::int32_t ConditionForWmoCode(int wmoCode, std::int32_t windSpeed) {
    if (IsSnow(wmoCode) && windSpeed >= kBlizzardWind) return kBlizzard;
    for (const auto& [code, condition] : kConditionOfWmoCode)
        if (code == wmoCode) return condition;
    return kOtherwise;
}

std::int32_t MillimetresOfMercury(double hectopascals) {
    return Rounded(hectopascals * kMmHgPerHectopascal);
}

namespace {

// The units OpenMeteoQuery asks for; an answer in others is not the one asked for.
bool HasTheUnitsAskedFor(const json& answer) {
    const json& daily = Member(answer, "daily_units");
    const json& hourly = Member(answer, "hourly_units");
    const auto is = [](const json& unit, const char* expected) {
        return unit.is_string() && unit.get<std::string>() == expected;
    };
    return is(Member(daily, "temperature_2m_max"), "°C") &&
           is(Member(daily, "temperature_2m_min"), "°C") &&
           is(Member(daily, "wind_speed_10m_max"), "m/s") &&
           is(Member(daily, "wind_direction_10m_dominant"), "°") &&
           is(Member(daily, "precipitation_probability_max"), "%") &&
           is(Member(hourly, "surface_pressure"), "hPa");
}

// The surface pressure of the answer's hours, by "YYYY-MM-DDTHH:MM".
class HourlyPressures {
public:
    explicit HourlyPressures(const json& hourly) : pressures_(Member(hourly, "surface_pressure")) {
        const json& hours = Member(hourly, "time");
        for (std::size_t i = 0; i < hours.size(); ++i)
            if (hours[i].is_string()) index_.emplace(hours[i].get<std::string>(), i);
    }

    Reading At(const std::string& date, const char* time) const {
        const auto found = index_.find(date + "T" + time);
        return found == index_.end() ? Reading{} : NumberAt(pressures_, found->second, kPressures);
    }

private:
    const json& pressures_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

// The date of a day: the day after `previous`, when there was one, and a day that the
// program can show; nothing otherwise.
std::optional<std::chrono::year_month_day> DayDate(const json& entry,
                                                   std::optional<std::chrono::sys_days> previous) {
    if (!entry.is_string()) return std::nullopt;
    const auto date = ParseIsoDate(entry.get<std::string>());
    if (!date || date->year() < std::chrono::year{kFirstYear} ||
        date->year() > std::chrono::year{kLastYear} ||
        (previous && std::chrono::sys_days{*date} != *previous + std::chrono::days{1}))
        return std::nullopt;
    return date;
}

// What the answer says of day `i`: the weather code, the highest and lowest
// temperature, the wind's speed and direction, the pressure at night and by day, and
// last the chance of precipitation, the one value the provider may not know.
using DayReadings = std::array<Reading, 8>;

DayReadings ReadDay(const json& daily, std::size_t i, const std::string& date,
                    const HourlyPressures& pressures) {
    return {NumberAt(Member(daily, "weather_code"), i, kWeatherCodes),
            NumberAt(Member(daily, "temperature_2m_max"), i, kTemperatures),
            NumberAt(Member(daily, "temperature_2m_min"), i, kTemperatures),
            NumberAt(Member(daily, "wind_speed_10m_max"), i, kWindSpeeds),
            NumberAt(Member(daily, "wind_direction_10m_dominant"), i, kDirections),
            pressures.At(date, "03:00"),
            pressures.At(date, "15:00"),
            NumberAt(Member(daily, "precipitation_probability_max"), i, kChances)};
}

ForecastDay DayOf(std::chrono::year_month_day date, const DayReadings& values) {
    const auto [code, high, low, wind, direction, nightPressure, dayPressure, precipitation] =
        values;
    ForecastDay day;
    day.date = date;
    day.nightTemp = Rounded(low.value);
    day.dayTemp = Rounded(high.value);
    day.windDir = Rounded(direction.value);
    day.windSpeed = Rounded(wind.value);
    if (precipitation.kind == Reading::Value) day.precipChance = Rounded(precipitation.value);
    day.nightPressure = MillimetresOfMercury(nightPressure.value);
    day.dayPressure = MillimetresOfMercury(dayPressure.value);
    day.condition = ConditionForWmoCode(Rounded(code.value), day.windSpeed);
    return day;
}

}  // namespace

std::optional<ProviderForecast> ParseOpenMeteoForecast(std::string_view text) {
    const json answer = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (answer.is_discarded() || !answer.is_object() || !HasTheUnitsAskedFor(answer))
        return std::nullopt;
    const json& daily = Member(answer, "daily");
    const json& dates = Member(daily, "time");
    const json& hourly = Member(answer, "hourly");
    const auto offset = OffsetSeconds(Member(answer, "utc_offset_seconds"));
    if (!dates.is_array() || !Member(hourly, "time").is_array() || !offset) return std::nullopt;

    const HourlyPressures pressures(hourly);
    ProviderForecast forecast;
    forecast.utcOffsetSeconds = *offset;
    std::optional<std::chrono::sys_days> previous;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const auto date = DayDate(dates[i], previous);
        if (!date) return std::nullopt;
        previous = std::chrono::sys_days{*date};
        const DayReadings values = ReadDay(daily, i, IsoDate(*date), pressures);
        const auto is = [](Reading::Kind kind) {
            return [kind](const Reading& value) { return value.kind == kind; };
        };
        if (std::any_of(values.begin(), values.end(), is(Reading::Bad))) return std::nullopt;
        // The days end where the provider has no data.
        if (std::any_of(values.begin(), values.end() - 1, is(Reading::Missing))) break;
        forecast.days.push_back(DayOf(*date, values));
    }
    return forecast;
}

}  // namespace velmaro::service
