#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forecast_day.h"

namespace velmaro::service {

// The 27 ";"-separated values of the first three days, Base64-encoded; empty when
// there are fewer than three days, which the program reads as "no data".
std::string ForecastPayload(const std::vector<ForecastDay>& days);

// The day's wind in words, `lead` before a wind that blows ("ветер южный 3 м/с" with
// "ветер "), or "штиль" at 0 m/s: a calm day has no direction to name.
std::u16string WindText(const ForecastDay& day, std::u16string_view lead);

// Three "date|text|" pairs in Russian, Windows-1251 bytes; empty with fewer days.
std::string OfficialText(const std::vector<ForecastDay>& days);

}  // namespace velmaro::service
