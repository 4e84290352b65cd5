#pragma once

#include <cstdint>
#include <string_view>

#include "forecast/forecast_state.h"
#include "refresh/forecast_client.h"

namespace velmaro {

// Fetches the payload, the week page tail and, for the default station, the official text,
// storing each body as it arrives. 0 on success; on the first failure the remaining
// requests are skipped, FetchFailed becomes 1 and the result is 1.
std::int32_t DownloadForecast(ForecastClient& client, std::u16string_view stationCode,
                              ForecastState& state);

// The week forecast address follows a non-empty week page tail, taken unchanged.
void UpdateWeeklyForecastUrl(ForecastState& state);

}  // namespace velmaro
