#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmaro::service {

// Today's date on this machine's clock and time zone; safe from several threads.
std::chrono::year_month_day LocalToday();

// One generated forecast day.
struct GeneratedDay {
    std::chrono::year_month_day date;
    std::int32_t nightTemp = 0;
    std::int32_t dayTemp = 0;
    std::int32_t condition = 0;
    std::int32_t windDir = 0;
    std::int32_t windSpeed = 0;
    std::int32_t precipChance = 0;
    std::int32_t nightPressure = 0;
    std::int32_t dayPressure = 0;
};

// Plausible weather for a station and day: the season and a latitude estimated from
// the station's WMO block decide the temperatures, a hash of station and date the
// rest, so one station's forecast for one day is stable.
GeneratedDay GenerateDay(std::string_view stationCode, std::chrono::year_month_day date);

std::vector<GeneratedDay> GenerateDays(std::string_view stationCode,
                                       std::chrono::year_month_day first, int count);

// "YYYY-MM-DD".
std::string IsoDate(std::chrono::year_month_day date);

// The 27 ";"-separated values of three days, Base64-encoded.
std::string ForecastPayload(const std::vector<GeneratedDay>& days);

// Three "date|text|" pairs in Russian, Windows-1251 bytes.
std::string OfficialText(const std::vector<GeneratedDay>& days);

// The week forecast page of a station, UTF-8 HTML.
std::string WeekPage(std::string_view stationName, const std::vector<GeneratedDay>& days);

}  // namespace velmaro::service
