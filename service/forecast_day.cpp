/*
 * Gives today's local date and converts dates to and from "YYYY-MM-DD" text; the parser takes
 * exactly ten characters, so it reads back what the writer makes of a four-digit year.
 */
#include "forecast_day.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace velmaro::service {

std::chrono::year_month_day LocalToday() {
    // std::localtime shares one buffer between threads.
    static std::mutex clockMutex;
    // Held until the return value is built: `local` points into the shared buffer, which another
    // call could overwrite halfway through.
    const std::lock_guard lock(clockMutex);
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    return std::chrono::year{local->tm_year + 1900} /
           std::chrono::month{static_cast<unsigned>(local->tm_mon + 1)} /
           std::chrono::day{static_cast<unsigned>(local->tm_mday)};
}

std::string IsoDate(std::chrono::year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<std::chrono::year_month_day> ParseIsoDate(std::string_view text) {
    // The length is tested first, so that positions 4 and 7 exist when they are read.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    }
    const std::chrono::year_month_day date{std::chrono::year{parts[0]},
                                           std::chrono::month{static_cast<unsigned>(parts[1])},
                                           std::chrono::day{static_cast<unsigned>(parts[2])}};
    // Digits alone do not make a date: "2023-02-29" fills `parts` with 2023, 2 and 29 and is
    // refused here, as that February has 28 days.
    if (!date.ok()) return std::nullopt;
    return date;
}

}  // namespace velmaro::service
