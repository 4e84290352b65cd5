#pragma once

// What every forecast a provider's reader accepts must be: a valid date the program
// can show on each day, one day after another, a condition the program can show and
// values within their units' ranges; the days that the cache would serve from the
// station's today are three or more, or none.
#include <chrono>
#include <cstdlib>
#include <memory>

#include "fuzz_support.h"
#include "provider/forecast_cache.h"

inline void CheckForecastDays(const velmaro::service::ProviderForecast& forecast) {
    FUZZ_CHECK(std::abs(forecast.utcOffsetSeconds) <= 18 * 3600);
    for (std::size_t i = 0; i < forecast.days.size(); ++i) {
        const auto& day = forecast.days[i];
        FUZZ_CHECK(day.condition >= 1 && day.condition <= 17);
        FUZZ_CHECK(day.date.ok() && day.date.year() >= std::chrono::year{1} &&
                   day.date.year() <= std::chrono::year{9999});
        if (i > 0)
            FUZZ_CHECK(std::chrono::sys_days{day.date} ==
                       std::chrono::sys_days{forecast.days[i - 1].date} + std::chrono::days{1});
        FUZZ_CHECK(day.nightTemp >= -100 && day.nightTemp <= 70);
        FUZZ_CHECK(day.dayTemp >= -100 && day.dayTemp <= 70);
        FUZZ_CHECK(day.windDir >= 0 && day.windDir <= 360);
        FUZZ_CHECK(day.windSpeed >= 0 && day.windSpeed <= 150);
        FUZZ_CHECK(!day.precipChance || (*day.precipChance >= 0 && *day.precipChance <= 100));
        // 300 to 1100 hPa in millimetres of mercury.
        FUZZ_CHECK(day.nightPressure >= 225 && day.nightPressure <= 825);
        FUZZ_CHECK(day.dayPressure >= 225 && day.dayPressure <= 825);
    }
    const auto served = velmaro::service::DaysFromStationToday(
        std::make_shared<const velmaro::service::ProviderForecast>(forecast),
        std::chrono::system_clock::now());
    FUZZ_CHECK(served == nullptr || served->days.size() >= velmaro::service::kServedDays);
}
