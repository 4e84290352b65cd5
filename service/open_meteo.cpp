#include "open_meteo.h"

#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

namespace velmaro::service {
namespace {

using nlohmann::json;

constexpr std::size_t kFewestDays = 3;
constexpr double kMmHgPerHectopascal = 0.750062;
constexpr std::int32_t kBlizzardWind = 15;  // m/s: snow with this wind is a blizzard
constexpr std::int32_t kOtherwise = 16;

std::string Number(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// A finite number of a sane size; anything else counts as missing.
std::optional<double> NumberAt(const json& values, std::size_t index) {
    if (!values.is_array() || index >= values.size() || !values[index].is_number())
        return std::nullopt;
    const double value = values[index].get<double>();
    if (!std::isfinite(value) || std::abs(value) > 1e6) return std::nullopt;
    return value;
}

std::int32_t Rounded(double value) { return static_cast<std::int32_t>(std::lround(value)); }

const json& Member(const json& object, const char* name) {
    static const json kNull;
    if (!object.is_object()) return kNull;
    const auto found = object.find(name);
    return found != object.end() ? *found : kNull;
}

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

std::int32_t ConditionForWmoCode(int wmoCode, std::int32_t windSpeed) {
    if (IsSnow(wmoCode) && windSpeed >= kBlizzardWind) return kBlizzardCondition;
    switch (wmoCode) {
        case 0:
        case 1:
            return 7;
        case 2:
            return 6;
        case 3:
        case 45:
        case 48:
            return 5;
        case 51:
        case 53:
        case 55:
        case 61:
            return 11;
        case 56:
        case 57:
            return 15;
        case 63:
        case 65:
            return 1;
        case 66:
        case 67:
            return 4;
        case 71:
        case 77:
            return 13;
        case 73:
        case 75:
        case 86:
            return 2;
        case 80:
            return 10;
        case 81:
        case 82:
            return 9;
        case 85:
            return 12;
        case 95:
            return 8;
        case 96:
        case 99:
            return 3;
        default:
            return kOtherwise;
    }
}

std::int32_t MillimetresOfMercury(double hectopascals) {
    return Rounded(hectopascals * kMmHgPerHectopascal);
}

std::optional<ProviderForecast> ParseOpenMeteoForecast(std::string_view text) {
    const json answer = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (answer.is_discarded() || !answer.is_object()) return std::nullopt;
    const json& daily = Member(answer, "daily");
    const json& dates = Member(daily, "time");
    const json& hourly = Member(answer, "hourly");
    const json& hours = Member(hourly, "time");
    const json& pressures = Member(hourly, "surface_pressure");
    if (!dates.is_array() || !hours.is_array()) return std::nullopt;

    std::map<std::string, std::size_t, std::less<>> hourIndex;
    for (std::size_t i = 0; i < hours.size(); ++i)
        if (hours[i].is_string()) hourIndex.emplace(hours[i].get<std::string>(), i);
    const auto pressureAt = [&](const std::string& date,
                                const char* time) -> std::optional<double> {
        const auto found = hourIndex.find(date + "T" + time);
        if (found == hourIndex.end()) return std::nullopt;
        return NumberAt(pressures, found->second);
    };

    ProviderForecast forecast;
    const json& offset = Member(answer, "utc_offset_seconds");
    if (offset.is_number_integer()) forecast.utcOffsetSeconds = offset.get<int>();
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const auto date =
            dates[i].is_string() ? ParseIsoDate(dates[i].get<std::string>()) : std::nullopt;
        const auto code = NumberAt(Member(daily, "weather_code"), i);
        const auto high = NumberAt(Member(daily, "temperature_2m_max"), i);
        const auto low = NumberAt(Member(daily, "temperature_2m_min"), i);
        const auto wind = NumberAt(Member(daily, "wind_speed_10m_max"), i);
        const auto direction = NumberAt(Member(daily, "wind_direction_10m_dominant"), i);
        const auto precipitation = NumberAt(Member(daily, "precipitation_probability_max"), i);
        if (!date || !code || !high || !low || !wind || !direction) break;
        const std::string iso = IsoDate(*date);
        const auto nightPressure = pressureAt(iso, "03:00");
        const auto dayPressure = pressureAt(iso, "15:00");
        if (!nightPressure || !dayPressure) break;

        ForecastDay day;
        day.date = *date;
        day.nightTemp = Rounded(*low);
        day.dayTemp = Rounded(*high);
        day.windDir = Rounded(*direction);
        day.windSpeed = Rounded(*wind);
        day.precipChance = precipitation ? Rounded(*precipitation) : 0;
        day.nightPressure = MillimetresOfMercury(*nightPressure);
        day.dayPressure = MillimetresOfMercury(*dayPressure);
        day.condition = ConditionForWmoCode(Rounded(*code), day.windSpeed);
        forecast.days.push_back(day);
    }
    if (forecast.days.size() < kFewestDays) return std::nullopt;
    return forecast;
}

}  // namespace velmaro::service
