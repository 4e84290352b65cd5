#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "http/forecast_client.h"

namespace velmaro {

// The service's answers to one refresh's requests.
struct ForecastAnswers {
    std::u16string MainResponse;
    std::u16string WeekPageResponse;
    std::u16string OfficialTextResponse;  // empty unless asked for the default station
};

// Fetches the payload, the week page tail and, for the default station, the official
// text from the service at `base`. Nothing when one request fails: the rest are then
// not made.
std::optional<ForecastAnswers> DownloadForecast(ForecastClient& client, std::string_view base,
                                                std::u16string_view stationCode);

// The week forecast address follows a non-empty week page tail, taken unchanged, and
// stays as it was otherwise.
std::u16string UpdateWeeklyForecastUrl(std::u16string current, std::string_view base,
                                       std::u16string_view weekPageResponse);

}  // namespace velmaro
