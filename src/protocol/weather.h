#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace velmaro {

// One forecast day as the service delivers it. Nothing here is range-checked.
struct TWeather {
    std::u16string Date;  // begins like YYYY-MM-DD
    std::int32_t NightTemp = 0;
    std::int32_t DayTemp = 0;
    std::int32_t Condition = 0;  // a code of protocol/conditions.h; others show nothing
    std::int32_t WindDir = 0;    // degrees, 0 and 360 north
    std::int32_t WindSpeed = 0;  // metres per second
    std::int32_t PrecipChance = 0;
    std::int32_t NightPressure = 0;  // mm Hg
    std::int32_t DayPressure = 0;
    std::u16string Text;  // official day text, empty until one is applied

    friend bool operator==(const TWeather&, const TWeather&) = default;
};

// The days of one forecast, first day first.
inline constexpr std::size_t kForecastDays = 3;
using WeatherDays = std::array<TWeather, kForecastDays>;

}  // namespace velmaro
