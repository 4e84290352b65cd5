#pragma once

#include <chrono>
#include <string_view>
#include <vector>

#include "forecast_day.h"

namespace velmaro::service {

// Plausible weather for a station, `count` days from `first`, for tests and the
// offline demo: the season and the station's latitude decide the temperatures, a
// hash of station and date the rest, so one station's forecast for one day is stable.
std::vector<ForecastDay> GenerateDays(std::string_view stationCode, double latitude,
                                      std::chrono::year_month_day first, int count);

}  // namespace velmaro::service
