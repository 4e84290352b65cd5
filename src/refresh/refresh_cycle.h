#pragma once

#include <memory>
#include <optional>
#include <string>

#include "forecast/day_texts.h"
#include "http/forecast_client.h"
#include "own_service/own_service.h"
#include "protocol/weather.h"
#include "refresh/forecast_download.h"
#include "refresh/forecast_view.h"
#include "refresh/refresh_files.h"
#include "refresh/service_endpoint.h"
#include "settings/settings.h"
#include "stations/city_list.h"

namespace velmaro {

// The connection message keeps its spelling, "соедениться": users know it by it.
inline constexpr std::u16string_view kNoConnectionMessage =
    u"Невозможно соедениться с сервером. Проверьте настройки подключения.";
inline constexpr std::u16string_view kNoDataMessage = u"По Вашему запросу данные отсутствуют.";
// The first line of the box when the user's own service cannot be started.
inline constexpr std::u16string_view kServiceStartMessage =
    u"Не удаётся запустить службу прогнозов Velmaro.";

// The whole box for that failure, in Russian: what is wrong and what to do, with the
// file it concerns. The service's own words (English) stay in its log.
std::u16string ServiceStartMessage(const OwnServiceStartError& error);

// What a refresh leaves for the next one, for the tray icon and for the week page.
struct RefreshResult {
    WeatherDays Days{};
    // A download failed, and no refresh has accepted a payload since: the tray icon
    // then does not open the window.
    bool FetchFailed = false;
    std::u16string WeeklyForecastUrl;
};

// The refresh as the program runs it: settings, connection, station, download,
// decoding, then the window. The HTTP client, the files and the weekday names are
// made once and kept for the life of the process.
class RefreshCycle {
public:
    // `service` is kOwnService or one service's address (VELMARO_FORECAST_SERVICE).
    RefreshCycle(const std::string& service, RefreshFiles files, WeekdayNameFunction weekdayName);
    ~RefreshCycle();

    // One refresh, and what it leaves. The user's own service is started first when
    // it does not run; a service that cannot be reached or started ends the refresh
    // as a failed download does. Errors it does not handle (an unreadable city list,
    // an invalid date) pass out after whatever it had already shown and kept.
    const RefreshResult& Run(ForecastView& view);

    // The week page's address on the service as it runs now; nothing when the user's
    // own service cannot be reached, so that the browser never opens a page of
    // another user's listener.
    std::optional<std::u16string> WeekPageUrl();

    const RefreshResult& Last() const { return last_; }
    // The city list as the first refresh read it, once, so that the settings dialog
    // made after it need not read the file again; nothing when no refresh read it.
    std::optional<CityListReading> TakeCityList();
    const RefreshFiles& Files() const { return files_; }
    ForecastClient& Client() { return client_; }

private:
    bool PrepareService(ForecastView& view);
    void AdviseOnUnreadablePassword(const Settings& settings, ForecastView& view);
    void ShowForecast(const ForecastAnswers& answers, const std::string& stationCode,
                      const std::u16string& stationName, ForecastView& view);

    std::unique_ptr<ServiceEndpoint> endpoint_;
    std::string serviceBase_;
    ForecastClient client_;
    RefreshFiles files_;
    WeekdayNameFunction weekdayName_;
    RefreshResult last_;
    bool keepCityList_ = true;
    std::optional<CityListReading> keptCityList_;
    // The user has been told this run that the stored proxy password is unreadable.
    bool passwordAdviceShown_ = false;
};

}  // namespace velmaro
