#pragma once

#include <string>
#include <string_view>

namespace velmaro {

// What the program asks of the forecast service, the one place both sides name it.
//   the payload:          GET /rppr.php?s=CODE
//   the week page's tail: GET /rppr.php?itu&s=CODE (the flag first)
//   the official text:    GET /rpprof.php?s=CODE, for the default station only
//   the week pages:       /forecasts (the default station's), /forecasts5000/TAIL
inline constexpr std::string_view kForecastPath = "/rppr.php";
inline constexpr std::string_view kWeekPageTailFlag = "itu";
inline constexpr std::string_view kStationParameter = "s";
inline constexpr std::string_view kOfficialTextPath = "/rpprof.php";
inline constexpr std::string_view kFirstWeekPagePath = "/forecasts";
inline constexpr std::string_view kWeekPagesPath = "/forecasts5000/";

// Every byte of the code that is not an unreserved URL character, percent-encoded.
std::string EncodeQueryValue(std::string_view bytes);

// Path and query of each request for a station code (Windows-1251 bytes).
std::string PayloadTarget(std::string_view stationCode);
std::string WeekPageTailTarget(std::string_view stationCode);
std::string OfficialTextTarget(std::string_view stationCode);

// The week pages' addresses on the service at `base`: the first one, before any
// refresh, and the one a refresh's tail names.
std::u16string FirstWeekPageAddress(std::string_view base);
std::u16string WeekPageAddress(std::string_view base, std::u16string_view tail);

}  // namespace velmaro
