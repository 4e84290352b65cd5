#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/weather.h"

namespace velmaro::service {

// The days the program shows: the payload's, and the fewest a forecast is served with.
inline constexpr std::size_t kServedDays = kForecastDays;

// One forecast day as the service serves it, whichever source made it.
struct ForecastDay {
    std::chrono::year_month_day date;
    std::int32_t nightTemp = 0;
    std::int32_t dayTemp = 0;
    std::int32_t condition = 0;                // a code of the program's condition table
    std::int32_t windDir = 0;                  // degrees
    std::int32_t windSpeed = 0;                // m/s
    std::optional<std::int32_t> precipChance;  // percent; unknown to the provider: none
    std::int32_t nightPressure = 0;            // mm of mercury
    std::int32_t dayPressure = 0;

    friend bool operator==(const ForecastDay&, const ForecastDay&) = default;
};

// Today's date on this machine's clock and time zone; safe from several threads.
std::chrono::year_month_day LocalToday();

// "YYYY-MM-DD".
std::string IsoDate(std::chrono::year_month_day date);

// A "YYYY-MM-DD" text; nothing when it is not a valid date.
std::optional<std::chrono::year_month_day> ParseIsoDate(std::string_view text);

}  // namespace velmaro::service
