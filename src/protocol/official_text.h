#pragma once

#include <string>
#include <string_view>

#include "protocol/weather.h"

namespace velmaro {

// The official text of the default station: "date|text|" for each of the three days,
// Windows-1251 bytes.
inline constexpr std::string_view kOfficialTextSeparator = "|";

// The official text of the days' dates and texts, as the service sends it.
std::string EncodeOfficialText(const WeatherDays& days);

// Applies the official "date|text|..." answer when it has more than six fields and
// the station code is the default station's; otherwise days stay as they are.
bool ApplyOfficialText(std::u16string_view officialTextResponse, std::string_view stationCode,
                       WeatherDays& days);

}  // namespace velmaro
