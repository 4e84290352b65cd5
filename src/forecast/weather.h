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
    std::int32_t Condition = 0;  // 1..17, picks the pictogram and the condition text
    std::int32_t WindDir = 0;    // degrees, 0 and 360 north
    std::int32_t WindSpeed = 0;  // metres per second
    std::int32_t PrecipChance = 0;
    std::int32_t NightPressure = 0;  // mm Hg
    std::int32_t DayPressure = 0;
    std::u16string Text;  // official day text, empty until one is applied

    friend bool operator==(const TWeather&, const TWeather&) = default;
};

// The three forecast days, first day first.
using WeatherDays = std::array<TWeather, 3>;

}  // namespace velmaro
