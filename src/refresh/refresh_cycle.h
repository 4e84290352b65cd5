#pragma once

#include <filesystem>
#include <string>

#include "forecast/day_texts.h"
#include "forecast/forecast_state.h"
#include "forecast/forecast_view.h"
#include "refresh/forecast_client.h"

namespace velmaro {

inline constexpr std::u16string_view kNoConnectionMessage =
    u"Невозможно соедениться с сервером. Проверьте настройки подключения.";
inline constexpr std::u16string_view kNoDataMessage = u"По Вашему запросу данные отсутствуют.";

struct RefreshFiles {
    std::filesystem::path settings;               // VIdorod.ini
    std::filesystem::path cityList;               // mclist.dat
    std::filesystem::path settingsDefaults = {};  // read while VIdorod.ini is missing
};

// One refresh: settings, connection, station, download, decoding, then the window.
// Errors it does not handle (an unreadable city list, an invalid date) pass out to
// the caller after whatever the cycle had already shown.
void RunRefreshCycle(ForecastState& state, ForecastClient& client, const RefreshFiles& files,
                     const WeekdayNameFunction& weekdayName, ForecastView& view);

// The refresh as the program runs it: the forecast state, the HTTP client, the files
// and the weekday names, made once and kept for the life of the process.
class RefreshCycle {
public:
    RefreshCycle(std::string serviceBase, RefreshFiles files, WeekdayNameFunction weekdayName);

    void Run(ForecastView& view) { RunRefreshCycle(state_, client_, files_, weekdayName_, view); }
    const ForecastState& State() const { return state_; }
    const RefreshFiles& Files() const { return files_; }

private:
    ForecastState state_;
    ForecastClient client_;
    RefreshFiles files_;
    WeekdayNameFunction weekdayName_;
};

}  // namespace velmaro
