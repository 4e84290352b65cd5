#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forecast_day.h"
#include "stations/station_catalogue.h"

namespace velmaro::service {

// Snow with a wind of this many m/s is a blizzard, whoever forecasts it.
inline constexpr std::int32_t kBlizzardWind = 15;

// The forecast request for one station, to be appended to the provider's base address.
std::string OpenMeteoQuery(const StationLocation& station);

// The program's condition (1-17) for a WMO weather code and the day's rounded
// maximum wind speed in m/s.
std::int32_t ConditionForWmoCode(int wmoCode, std::int32_t windSpeed);

// Surface pressure in hPa as whole millimetres of mercury, rounded half away from zero.
std::int32_t MillimetresOfMercury(double hectopascals);

// The days of an answer to OpenMeteoQuery, up to the first day for which the provider
// has no value the program shows (null; only the precipitation chance may be unknown):
// fewer than kServedDays mean it has no forecast for the place. Nothing when the text
// is not such an answer: not JSON, other units, values of the wrong kind or size.
std::optional<ProviderForecast> ParseOpenMeteoForecast(std::string_view json);

}  // namespace velmaro::service
