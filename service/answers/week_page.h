#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "forecast_day.h"

namespace velmaro::service {

// The week forecast page of a station, UTF-8 HTML: an SVG chart of the night and day
// temperatures with a legend and a date axis, and a table of the days with their
// pictograms (served under PictureTarget). Readable on a narrow phone screen.
std::string WeekPage(std::string_view stationName, const std::vector<ForecastDay>& days,
                     const ForecastOrigin& origin);

// Where the week page finds the pictogram of a condition code.
std::string PictureTarget(std::int32_t condition);

// The page shown when no forecast is at hand: the station's name in its heading
// (empty: none known), what is wrong and what to do.
std::string NoForecastPage(std::string_view stationName, std::string_view message,
                           std::string_view advice);

}  // namespace velmaro::service
