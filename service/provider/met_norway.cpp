/*
 * Builds the query for a station and turns the JSON answer into local days the program can show.
 * The parser checks the units, then takes the time series entry by entry: each is shifted to local
 * time and merged into its date's running extremes and nearest-to-the-hour choices. Only when the
 * whole series is read are the gathered days turned into forecast days, in date order, up to the
 * first that is incomplete. Missing values merely leave a day less complete, while a value of the
 * wrong kind or out of range discards the whole answer.
 */
#include "provider/met_norway.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "protocol/conditions.h"
#include "provider/json_member.h"
#include "provider/open_meteo.h"
#include "provider/reading_ranges.h"

namespace velmaro::service {
namespace {

using nlohmann::json;
using std::chrono::hours;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

// At sea level the air has never been below 870 hPa nor above 1084.
constexpr Range kSeaLevelPressures{850, 1100};

// "55.8333" at most: MET Norway's terms ask for no more than four decimals.
std::string Coordinate(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    // The text always has a decimal point, so the loop below stops there at the latest and zeros
    // of the whole part stay: "55.8000" becomes "55.8", and "10.0000" becomes "10." and then "10".
    std::string number = text;
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
    // A tiny negative such as -0.00001 prints as "-0.0000" and is trimmed to "-0", hence the
    // special case.
    return number == "-0" ? "0" : number;
}

// One row of the table below. Rows with snow set turn into a blizzard in strong wind; the
// thunderstorm rows leave it unset, so a snowy thunderstorm stays a thunderstorm whatever the
// wind.
struct SymbolCondition {
    std::string_view code;
    std::int32_t condition;
    bool snow = false;
};

// Every symbol of Locationforecast 2.0 by its name without the light of the hour.
// The sleet and snow shower codes with thunder carry the provider's own spelling.
constexpr SymbolCondition kSymbols[] = {
    {"clearsky", kFewCloudsDry},
    {"fair", kFewCloudsDry},
    {"partlycloudy", kPartlyCloudyDry},
    {"cloudy", kCloudyDry},
    {"fog", kCloudyDry},
    {"lightrain", kCloudyLightRain},
    {"rain", kCloudyRain},
    {"heavyrain", kCloudyRain},
    {"lightrainshowers", kPartlyCloudyLightRain},
    {"rainshowers", kPartlyCloudyRain},
    {"heavyrainshowers", kPartlyCloudyRain},
    {"lightsleet", kCloudyLightPrecipitation},
    {"sleet", kCloudyPrecipitation},
    {"heavysleet", kCloudyPrecipitation},
    {"lightsleetshowers", kPartlyCloudyLightPrecipitation},
    {"sleetshowers", kCloudyPrecipitation},
    {"heavysleetshowers", kCloudyPrecipitation},
    {"lightsnow", kCloudyLightSnow, true},
    {"snow", kCloudySnow, true},
    {"heavysnow", kCloudySnow, true},
    {"lightsnowshowers", kPartlyCloudyLightSnow, true},
    {"snowshowers", kCloudySnow, true},
    {"heavysnowshowers", kCloudySnow, true},
    {"lightrainandthunder", kCloudyThunderstorm},
    {"rainandthunder", kCloudyThunderstorm},
    {"heavyrainandthunder", kCloudyThunderstorm},
    {"lightrainshowersandthunder", kCloudyThunderstorm},
    {"rainshowersandthunder", kCloudyThunderstorm},
    {"heavyrainshowersandthunder", kCloudyThunderstorm},
    {"lightsleetandthunder", kCloudyThunderstorm},
    {"sleetandthunder", kCloudyThunderstorm},
    {"heavysleetandthunder", kCloudyThunderstorm},
    {"lightssleetshowersandthunder", kCloudyThunderstorm},
    {"sleetshowersandthunder", kCloudyThunderstorm},
    {"heavysleetshowersandthunder", kCloudyThunderstorm},
    {"lightsnowandthunder", kCloudyThunderstorm},
    {"snowandthunder", kCloudyThunderstorm},
    {"heavysnowandthunder", kCloudyThunderstorm},
    {"lightssnowshowersandthunder", kCloudyThunderstorm},
    {"snowshowersandthunder", kCloudyThunderstorm},
    {"heavysnowshowersandthunder", kCloudyThunderstorm},
};

// A number of `range` at `name` of `object`; nothing when it is missing or anything else.
std::optional<double> NumberOf(const json& object, const char* name, Range range) {
    const json& value = Member(object, name);
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    return InRange(number, range) ? std::optional(number) : std::nullopt;
}

// A value there that is not such a number makes the whole answer unusable.
bool BadAt(const json& object, const char* name, Range range) {
    // Null counts as missing and is not bad, so an absent wind speed passes while the string "5"
    // or a number out of range does not.
    return !Member(object, name).is_null() && !NumberOf(object, name, range);
}

// "2026-12-19T12:00:00Z".
std::optional<sys_seconds> UtcTime(const json& value) {
    if (!value.is_string()) return std::nullopt;
    const std::string text = value.get<std::string>();
    // The fixed length and separators rule out fractions of a second and offsets other than Z
    // before any number is read.
    if (text.size() != 20 || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
        text[19] != 'Z')
        return std::nullopt;
    const auto date = ParseIsoDate(std::string_view(text).substr(0, 10));
    int hour = -1, minute = -1, second = -1;
    // The date is read by ParseIsoDate from the first ten characters, so the scan starts just
    // after the "T". All three numbers must be read; a second of 60 is refused.
    if (!date || std::sscanf(text.c_str() + 11, "%2d:%2d:%2d", &hour, &minute, &second) != 3 ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    return sys_days(*date) + hours(hour) + std::chrono::minutes(minute) + seconds(second);
}

// The parser converts no units, so the temperature, wind and pressure are usable only in exactly
// these. A unit that is absent fails as well.
bool HasTheUnitsOfTheQuery(const json& units) {
    const auto is = [&](const char* name, const char* unit) {
        const json& value = Member(units, name);
        return value.is_string() && value.get<std::string>() == unit;
    };
    return is("air_temperature", "celsius") && is("wind_speed", "m/s") &&
           is("wind_from_direction", "degrees") && is("air_pressure_at_sea_level", "hPa");
}

// What one local day gathers from its hours.
struct DayGathered {
    // Both are set together by Widen, so testing one for a value is enough.
    std::optional<double> low, high;
    std::optional<std::pair<double, double>> wind;  // speed, direction
    std::optional<double> chance;
    // Pressure at sea level and the temperature then, with the hour's distance from
    // 03:00 and from 15:00.
    std::optional<std::pair<double, double>> night, day;
    // A day's hours are less than 24 hours from either mark, so the first entry with both pressure
    // and temperature fills night and day alike, and nearer ones replace it. A day that starts at
    // 18:00 takes both from that hour.
    seconds nightDistance{hours(24)}, dayDistance{hours(24)};
    std::string symbol;
    seconds symbolDistance{hours(24)};
    // Whether an entry fell before noon, and whether one fell at noon or later.
    bool morning = false, afternoon = false;
};

void Widen(std::optional<double>& low, std::optional<double>& high, double value) {
    low = low ? std::min(*low, value) : value;
    high = high ? std::max(*high, value) : value;
}

// One entry of the time series into its day; false when a value in it is bad.
bool Gather(DayGathered& day, const json& data, seconds sinceMidnight) {
    // Bad values of the hour are looked for before anything is merged. The periods further down
    // are checked one at a time, so a false result can leave the day partly updated and the caller
    // has to drop it.
    const json& instant = Member(Member(data, "instant"), "details");
    const auto temperature = NumberOf(instant, "air_temperature", kTemperatures);
    const auto speed = NumberOf(instant, "wind_speed", kWindSpeeds);
    const auto direction = NumberOf(instant, "wind_from_direction", kDirections);
    const auto pressure = NumberOf(instant, "air_pressure_at_sea_level", kSeaLevelPressures);
    if (BadAt(instant, "air_temperature", kTemperatures) ||
        BadAt(instant, "wind_speed", kWindSpeeds) ||
        BadAt(instant, "wind_from_direction", kDirections) ||
        BadAt(instant, "air_pressure_at_sea_level", kSeaLevelPressures))
        return false;
    if (temperature) Widen(day.low, day.high, *temperature);
    // Speed and direction are taken as a pair from the same hour. Among equally strong hours the
    // earliest gives the direction.
    if (speed && direction && (!day.wind || *speed > day.wind->first))
        day.wind = std::pair(*speed, *direction);
    if (pressure && temperature) {
        // Distance in either direction from a local hour. With the strict comparisons below, the
        // earlier of two equally near entries stays: 02:00 wins over 04:00 for the night.
        const auto from = [&](hours at) { return seconds(std::abs((sinceMidnight - at).count())); };
        if (from(hours(3)) < day.nightDistance) {
            day.nightDistance = from(hours(3));
            // The temperature is kept with the pressure because the reduction to the station's
            // height needs the air of that same hour.
            day.night = std::pair(*pressure, *temperature);
        }
        if (from(hours(15)) < day.dayDistance) {
            day.dayDistance = from(hours(15));
            day.day = std::pair(*pressure, *temperature);
        }
    }
    (sinceMidnight < hours(12) ? day.morning : day.afternoon) = true;
    // A period counts wholly toward the day its entry begins in, even when it runs past midnight.
    // A period that is absent adds nothing.
    for (const char* period : {"next_1_hours", "next_6_hours", "next_12_hours"}) {
        const json& next = Member(data, period);
        const json& details = Member(next, "details");
        if (BadAt(details, "probability_of_precipitation", kChances) ||
            BadAt(details, "air_temperature_max", kTemperatures) ||
            BadAt(details, "air_temperature_min", kTemperatures))
            return false;
        // The highest chance over all periods; it stays empty, meaning unknown, when no period
        // gives one.
        if (const auto chance = NumberOf(details, "probability_of_precipitation", kChances))
            day.chance = std::max(day.chance.value_or(0), *chance);
        if (const auto most = NumberOf(details, "air_temperature_max", kTemperatures))
            Widen(day.low, day.high, *most);
        if (const auto least = NumberOf(details, "air_temperature_min", kTemperatures))
            Widen(day.low, day.high, *least);
        // The weather of the period that begins nearest midday, six hours long where
        // there is one, as the day's.
        const json& symbol = Member(Member(next, "summary"), "symbol_code");
        if (symbol.is_string()) {
            const seconds fromNoon(std::abs((sinceMidnight - hours(12)).count()));
            // The sixth character tells the periods apart: it is '6' only in "next_6_hours". At an
            // equal distance from noon the six-hour symbol replaces the one-hour one read before
            // it, and the twelve-hour one does not replace either.
            const bool better = fromNoon < day.symbolDistance ||
                                (fromNoon == day.symbolDistance && period[5] == '6');
            if (better) {
                day.symbolDistance = fromNoon;
                day.symbol = symbol.get<std::string>();
            }
        }
    }
    return true;
}

std::optional<ForecastDay> DayOf(std::chrono::year_month_day date, const DayGathered& gathered,
                                 double altitude) {
    // The chance of precipitation is the one value not required; without it the field keeps its
    // default.
    if (!gathered.low || !gathered.wind || !gathered.night || !gathered.day ||
        gathered.symbol.empty())
        return std::nullopt;
    ForecastDay day;
    const auto rounded = [](double value) { return static_cast<std::int32_t>(std::lround(value)); };
    day.date = date;
    day.nightTemp = rounded(*gathered.low);
    day.dayTemp = rounded(*gathered.high);
    day.windSpeed = rounded(gathered.wind->first);
    day.windDir = rounded(gathered.wind->second);
    if (gathered.chance) day.precipChance = rounded(*gathered.chance);
    // Pressure is first brought from sea level to the station's height in hPa and only then
    // converted and rounded, so rounding happens once.
    day.nightPressure = MillimetresOfMercury(
        PressureAtAltitude(gathered.night->first, altitude, gathered.night->second));
    day.dayPressure = MillimetresOfMercury(
        PressureAtAltitude(gathered.day->first, altitude, gathered.day->second));
    // The blizzard rule looks at the rounded wind, so windSpeed has to be set before this.
    day.condition = ConditionForSymbolCode(gathered.symbol, day.windSpeed);
    return day;
}

}  // namespace

std::string MetNorwayQuery(const StationLocation& station) {
    // The height goes in as whole metres, rounded to the nearest.
    return "/weatherapi/locationforecast/2.0/complete?lat=" + Coordinate(station.latitude) +
           "&lon=" + Coordinate(station.longitude) +
           "&altitude=" + std::to_string(std::lround(station.altitude));
}

std::int32_t ConditionForSymbolCode(std::string_view symbolCode, std::int32_t windSpeed) {
    // Without an underscore find gives npos and substr keeps the whole code.
    const std::string_view name = symbolCode.substr(0, symbolCode.find('_'));
    for (const SymbolCondition& symbol : kSymbols) {
        if (symbol.code != name) continue;
        return symbol.snow && windSpeed >= kBlizzardWind ? kBlizzard : symbol.condition;
    }
    return kCloudyNoMuchPrecipitation;
}

double PressureAtAltitude(double seaLevelHectopascals, double altitude, double temperature) {
    // Temperature falls 6.5 K a kilometre in the standard atmosphere.
    constexpr double kLapse = 0.0065;
    // The formula wants the temperature at sea level, so the station's is carried down by the
    // lapse rate. With 1000 hPa, 200 m and 0 °C this is 274.45 K and the result is about 975.3
    // hPa; at 0 m the pressure is unchanged.
    const double kelvin = temperature + kLapse * altitude + 273.15;
    return seaLevelHectopascals * std::pow(1 - kLapse * altitude / kelvin, 5.257);
}

std::optional<ProviderForecast> ParseMetNorwayForecast(std::string_view text, double altitude,
                                                       int utcOffsetSeconds) {
    // Text that is not JSON gives a discarded value instead of an exception. The references taken
    // below point into this object, so it has to outlive them.
    const json answer = json::parse(text, nullptr, /*allow_exceptions=*/false);
    const json& properties = Member(answer, "properties");
    const json& series = Member(properties, "timeseries");
    if (answer.is_discarded() ||
        !HasTheUnitsOfTheQuery(Member(Member(properties, "meta"), "units")) || !series.is_array())
        return std::nullopt;
    // Ordered by date, which the loop that builds the forecast relies on.
    std::map<sys_days, DayGathered> days;
    std::optional<sys_seconds> previous;
    for (const json& entry : series) {
        const auto time = UtcTime(Member(entry, "time"));
        // One after another, as the provider gives them.
        if (!time || (previous && *time <= *previous)) return std::nullopt;
        previous = time;
        // With an offset of 10800, 22:00 UTC on 19 December becomes 01:00 on the 20th, and Gather
        // gets one hour since midnight.
        const sys_seconds local = *time + seconds(utcOffsetSeconds);
        const sys_days date = std::chrono::floor<std::chrono::days>(local);
        if (!Gather(days[date], Member(entry, "data"), local - date)) return std::nullopt;
    }
    ProviderForecast forecast;
    forecast.utcOffsetSeconds = utcOffsetSeconds;
    // The forecast stops at the first gap in the dates or the first day that lacks something, so
    // its days are always consecutive. If that is already the first day, or the series is empty,
    // the result is a forecast without days, not nothing.
    for (const auto& [date, gathered] : days) {
        // The first day is what is left of today; each later one must span its noon.
        const bool whole = forecast.days.empty() || (gathered.morning && gathered.afternoon);
        if (!forecast.days.empty() &&
            date != sys_days(forecast.days.back().date) + std::chrono::days(1))
            break;
        const auto day =
            whole ? DayOf(std::chrono::year_month_day(date), gathered, altitude) : std::nullopt;
        if (!day) break;
        forecast.days.push_back(*day);
    }
    return forecast;
}

}  // namespace velmaro::service
