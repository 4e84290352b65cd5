#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "forecast/day_texts.h"
#include "forecast/forecast_state.h"
#include "forecast/forecast_view.h"
#include "refresh/forecast_client.h"
#include "refresh/refresh_files.h"
#include "refresh/service_endpoint.h"

namespace velmaro {

inline constexpr std::u16string_view kNoConnectionMessage =
    u"Невозможно соедениться с сервером. Проверьте настройки подключения.";
inline constexpr std::u16string_view kNoDataMessage = u"По Вашему запросу данные отсутствуют.";
// Followed by the reason, which names the missing file or what the service said.
inline constexpr std::u16string_view kServiceStartMessage =
    u"Не удаётся запустить службу прогнозов Velmaro:\n";

// One refresh: settings, connection, station, download, decoding, then the window.
// Errors it does not handle (an unreadable city list, an invalid date) pass out to
// the caller after whatever the cycle had already shown.
void RunRefreshCycle(ForecastState& state, ForecastClient& client, const RefreshFiles& files,
                     const WeekdayNameFunction& weekdayName, ForecastView& view);

// The refresh as the program runs it: the forecast state, the HTTP client, the files
// and the weekday names, made once and kept for the life of the process.
class RefreshCycle {
public:
    // `service` is kOwnService or one service's address (VELMARO_FORECAST_SERVICE).
    RefreshCycle(const std::string& service, RefreshFiles files, WeekdayNameFunction weekdayName);
    ~RefreshCycle();

    // One refresh. The user's own service is started first when it does not run; a
    // service that cannot be reached or started ends the refresh as a failed
    // download does.
    void Run(ForecastView& view);

    // The week page's address on the service as it runs now; nothing when the user's
    // own service cannot be reached, so that the browser never opens a page of
    // another user's listener.
    std::optional<std::u16string> WeekPageUrl();

    const ForecastState& State() const { return state_; }
    const RefreshFiles& Files() const { return files_; }

private:
    bool PrepareService(ForecastView& view);

    std::unique_ptr<ServiceEndpoint> endpoint_;
    ForecastState state_;
    ForecastClient client_;
    RefreshFiles files_;
    WeekdayNameFunction weekdayName_;
};

}  // namespace velmaro
