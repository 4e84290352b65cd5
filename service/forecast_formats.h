#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forecast_day.h"

namespace velmaro::service {

// The 27 ";"-separated values of the first three days, Base64-encoded; empty when
// there are fewer than three days, which the program reads as "no data".
std::string ForecastPayload(const std::vector<ForecastDay>& days);

// Three "date|text|" pairs in Russian, Windows-1251 bytes; empty with fewer days.
std::string OfficialText(const std::vector<ForecastDay>& days);

// Who the data came from, shown at the foot of the week page.
struct DataCredit {
    std::string text;  // empty: the page names no source
    std::string link;
    std::string licence;
    std::string licenceLink;
};

// The week forecast page of a station, UTF-8 HTML: a table of the days and an
// inline SVG chart of the night and day temperatures.
std::string WeekPage(std::string_view stationName, const std::vector<ForecastDay>& days,
                     const DataCredit& credit);

// The page shown when no forecast is at hand, with the given HTTP-level reason.
std::string NoForecastPage(std::string_view message);

}  // namespace velmaro::service
