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

// Three "date|text|" pairs in Russian, Windows-1251 bytes; empty with fewer days.
std::string OfficialText(const std::vector<ForecastDay>& days);

// Who the data came from, shown at the foot of the week page.
struct DataCredit {
    std::string text;  // empty: the page names no source
    std::string link;
    std::string licence;
    std::string licenceLink;
};

// Where a forecast comes from, for the week page.
struct ForecastOrigin {
    DataCredit credit;
    std::optional<std::chrono::sys_seconds> issued;  // when the provider gave it
    int utcOffsetSeconds = 0;                        // the station's time zone
    bool generated = false;                          // invented numbers, not a forecast
};

// The week forecast page of a station, UTF-8 HTML: an SVG chart of the night and day
// temperatures with a legend and a date axis, and a table of the days with their
// pictograms (served under PictureTarget). Readable on a narrow phone screen.
std::string WeekPage(std::string_view stationName, const std::vector<ForecastDay>& days,
                     const ForecastOrigin& origin);

// Where the week page finds the pictogram of a condition (1-17).
std::string PictureTarget(std::int32_t condition);

// The page shown when no forecast is at hand, with the given HTTP-level reason.
std::string NoForecastPage(std::string_view message);

}  // namespace velmaro::service
