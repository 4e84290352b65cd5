#pragma once

#include <filesystem>

#include "forecast/day_texts.h"
#include "forecast/forecast_client.h"
#include "forecast/forecast_state.h"
#include "forecast/forecast_view.h"

namespace velmaro {

inline constexpr std::u16string_view kNoConnectionMessage =
    u"Невозможно соедениться с сервером. Проверьте настройки подключения.";
inline constexpr std::u16string_view kNoDataMessage = u"По Вашему запросу данные отсутствуют.";

struct RefreshFiles {
    std::filesystem::path settings;  // VIdorod.ini
    std::filesystem::path cityList;  // mclist.dat
    std::filesystem::path settingsDefaults = {};  // read while VIdorod.ini is missing
};

// One refresh: settings, connection, station, download, decoding, then the window.
// Errors it does not handle (an unreadable city list, an invalid date) pass out to
// the caller after whatever the cycle had already shown.
void RunRefreshCycle(ForecastState& state, ForecastClient& client, const RefreshFiles& files,
                     const WeekdayNameFunction& weekdayName, ForecastView& view);

}  // namespace velmaro
