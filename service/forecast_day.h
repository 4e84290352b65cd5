#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/weather.h"

namespace velmaro::service {

// The days the program shows: the payload's, and the fewest a forecast is served with.
inline constexpr std::size_t kServedDays = kForecastDays;

// One forecast day as the service serves it, whichever source made it.
struct ForecastDay {
    std::chrono::year_month_day date;
    std::int32_t nightTemp = 0;
    std::int32_t dayTemp = 0;
    std::int32_t condition = 0;                // a code of the program's condition table
    std::int32_t windDir = 0;                  // degrees
    std::int32_t windSpeed = 0;                // m/s
    std::optional<std::int32_t> precipChance;  // percent; unknown to the provider: none
    std::int32_t nightPressure = 0;            // mm of mercury
    std::int32_t dayPressure = 0;

    friend bool operator==(const ForecastDay&, const ForecastDay&) = default;
};

// A provider's forecast for one place, as the cache keeps it.
struct ProviderForecast {
    std::vector<ForecastDay> days;                   // the station's today first
    int utcOffsetSeconds = 0;                        // the station's time zone
    std::optional<std::chrono::sys_seconds> issued;  // when it came, set by the cache
    bool kept = false;     // read back from the kept files after a restart
    std::string provider;  // the name of the provider that gave it
};

// Who the data came from, shown at the foot of the week page.
struct DataCredit {
    std::string text;  // empty: the page names no source
    std::string link;
    std::string licence;
    std::string licenceLink;
    std::string changes;  // what the service changed in the data, as the licence asks
};

// Where a forecast comes from, for the week page.
struct ForecastOrigin {
    DataCredit credit;
    std::optional<std::chrono::sys_seconds> issued;  // when the provider gave it
    int utcOffsetSeconds = 0;                        // the station's time zone
    bool generated = false;                          // invented numbers, not a forecast
};

// Today's date on this machine's clock and time zone; safe from several threads.
std::chrono::year_month_day LocalToday();

// "YYYY-MM-DD".
std::string IsoDate(std::chrono::year_month_day date);

// A "YYYY-MM-DD" text; nothing when it is not a valid date.
std::optional<std::chrono::year_month_day> ParseIsoDate(std::string_view text);

}  // namespace velmaro::service
