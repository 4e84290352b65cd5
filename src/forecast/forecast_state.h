#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/weather.h"

namespace velmaro {

// The base address of the forecast service, chosen when the program is built.
std::string_view ForecastServiceBase();

// What the refresh keeps from one cycle to the next. One object for the process,
// made before the main window and owned by the application.
struct ForecastState {
    explicit ForecastState(std::string serviceBase);

    // The forecast service's base address: scheme and host, no trailing slash.
    std::string ServiceBase;

    WeatherDays Days{};
    std::int32_t FetchFailed = 0;  // 1 after a failed download until a payload is accepted
    std::u16string WeeklyForecastUrl;
    std::u16string MainResponse;
    std::u16string WeekPageResponse;
    std::u16string OfficialTextResponse;
    // The user has been told this run that the stored proxy password is unreadable.
    bool PasswordAdviceShown = false;
};

}  // namespace velmaro
