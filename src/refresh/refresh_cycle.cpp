/*
 * Carries out one refresh at a time and keeps its outcome in last_, which the next one builds on.
 * The endpoint supplies the base address, the settings and city list give the connection and
 * station, and the answers are decoded into the kept days before the forecast labels change. When
 * the service or the download fails, FetchFailed is set and the earlier days and week page address
 * remain.
 */
#include "refresh/refresh_cycle.h"

#include <utility>

#include "own_service/loopback_owner.h"
#include "own_service/own_service.h"
#include "platform/file_io.h"
#include "protocol/forecast_payload.h"
#include "protocol/official_text.h"
#include "protocol/requests.h"
#include "refresh/connection_settings.h"
#include "settings/secret.h"
#include "settings/settings.h"
#include "stations/city_list.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace velmaro {

// Members are initialised in the order the class declares them: endpoint_ reads `files` before it
// is moved into files_, and serviceBase_ asks an endpoint that already exists. Moving files_ ahead
// of endpoint_ in the class would hand the endpoint emptied paths.
RefreshCycle::RefreshCycle(const std::string& service, RefreshFiles files,
                           WeekdayNameFunction weekdayName)
    : endpoint_(MakeServiceEndpoint(service, files)),
      serviceBase_(endpoint_->FirstBase()),
      files_(std::move(files)),
      weekdayName_(std::move(weekdayName)) {
    last_.WeeklyForecastUrl = FirstWeekPageAddress(serviceBase_);
    // Any local user may listen on a loopback port: every connection to the user's own
    // service must lead to a process of this user's. An owner the system cannot tell
    // was vouched for by the service's lock.
    if (endpoint_->OwnedByThisUser())
        client_.RequirePeer(
            [](int localPort, int remotePort) {
                return LoopbackPeerOwner(localPort, remotePort) != PeerOwner::AnotherUser;
            },
            "is another user's program: nothing was sent to it");
}

RefreshCycle::~RefreshCycle() = default;

const RefreshResult& RefreshCycle::Run(ForecastView& view) {
    // Must come first: it may start the service, and it updates serviceBase_, which the download
    // uses. On failure it has already told the user and set FetchFailed.
    if (!PrepareService(view)) return last_;
    const Settings settings = ReadSettings(files_.settings, files_.settingsDefaults);
    AdviseOnUnreadablePassword(settings, view);
    ApplyConnectionSettings(client_, settings, endpoint_->Loopback());
    // Read once a cycle; the first reading is kept for the settings dialog.
    CityListReading cityList{LoadCityList(files_.cityList)};
    const std::string stationCode = ResolveStationCode(settings.StationIndex, cityList.List);
    const std::u16string stationName =
        settings.StationNameStored ? settings.StationName
                                   : ResolveStationName(settings.StationIndex, cityList.List);
    // Moved only now, since both station lookups above still read the list.
    if (keepCityList_) keptCityList_ = std::move(cityList);

    const auto answers = DownloadForecast(client_, serviceBase_, ToWideText(stationCode));
    if (!answers) {
        last_.FetchFailed = true;
        view.ShowMessage(std::u16string(kNoConnectionMessage));
        return last_;
    }
    // Done before decoding, so a refresh whose payload is rejected still moves the week page
    // address on.
    last_.WeeklyForecastUrl =
        UpdateWeeklyForecastUrl(last_.WeeklyForecastUrl, serviceBase_, answers->WeekPageResponse);
    // A rejected payload leaves FetchFailed as it was: still true after an earlier failed
    // download, still false after a good refresh.
    if (!DecodeForecastPayload(answers->MainResponse, last_.Days)) {
        view.ShowMessage(std::u16string(kNoDataMessage));
        return last_;
    }
    // Cleared before anything is shown, because ShowForecast may throw on an invalid date although
    // the payload was accepted.
    last_.FetchFailed = false;
    ShowForecast(*answers, stationCode, stationName, view);
    return last_;
}

// Ends the keeping as well: later refreshes drop their list after use, and a second call returns
// nothing.
std::optional<CityListReading> RefreshCycle::TakeCityList() {
    keepCityList_ = false;
    return std::exchange(keptCityList_, std::nullopt);
}

std::u16string ServiceStartMessage(const OwnServiceStartError& error) {
    const std::u16string place = FromUtf8(PathText(error.place));
    std::u16string text(kServiceStartMessage);
    switch (error.reason) {
        case OwnServiceStartError::Reason::NotInstalled:
            return text + u"\nОна не установлена: нет файла " + place +
                   u".\nПереустановите Velmaro.";
        case OwnServiceStartError::Reason::EndedAtOnce:
            return text + u"\nОна сразу завершилась. Причина записана в её журнал:\n" + place +
                   u"\nЕсли в нём названа ошибка в файле velmaro-forecast-service.conf, "
                   u"исправьте её; иначе переустановите Velmaro.";
        // This reason comes with an empty place, so its text below the switch names no file.
        case OwnServiceStartError::Reason::NoFolder:
            break;
    }
    return text +
           u"\nУ пользователя нет личной папки для её файлов в домашнем каталоге: "
           u"проверьте, что домашний каталог существует и доступен для записи.";
}

// Replaces serviceBase_ only on success. An empty base and a failed start both set FetchFailed and
// differ only in the message; other exceptions pass through to the caller of Run.
bool RefreshCycle::PrepareService(ForecastView& view) {
    try {
        if (const auto base = endpoint_->Base()) {
            serviceBase_ = *base;
            return true;
        }
        view.ShowMessage(std::u16string(kNoConnectionMessage));
    } catch (const OwnServiceStartError& error) {
        view.ShowMessage(ServiceStartMessage(error));
    }
    last_.FetchFailed = true;
    return false;
}

// Without this the refresh would go out with an empty password and end in the
// connection message, which names no cause.
void RefreshCycle::AdviseOnUnreadablePassword(const Settings& settings, ForecastView& view) {
    // The password matters only when a proxy with a login is in use. A loopback service is not
    // exempted, since the user's own service goes out through the same proxy.
    const bool passwordNeeded = settings.ConnectionMode != ConnectionKind::Direct &&
                                !settings.ProxyHost.empty() && !settings.ProxyLogin.empty();
    if (!passwordNeeded || !settings.KeepStoredProxyPassword || passwordAdviceShown_) return;
    passwordAdviceShown_ = true;
    view.ShowMessage(UnreadablePasswordAdvice(files_.settings));
}

void RefreshCycle::ShowForecast(const ForecastAnswers& answers, const std::string& stationCode,
                                const std::u16string& stationName, ForecastView& view) {
    WeatherDays& days = last_.Days;
    constexpr int kDays = static_cast<int>(kForecastDays);
    // All pictograms are set before any text is composed. If day 1 has an invalid date, the three
    // pictograms and day 0's text are new, while the texts of days 1 and 2 and the station name
    // stay old.
    for (int day = 0; day < kDays; ++day)
        view.SetDayCondition(day, days[static_cast<std::size_t>(day)].Condition);
    // Each label is set as soon as its text is composed, so an invalid date leaves
    // the earlier days new and the later ones as they were.
    for (int day = 0; day < kDays; ++day)
        view.SetDayText(day, DayText(days[static_cast<std::size_t>(day)], weekdayName_));
    view.SetStationName(stationName);

    // Comes last so that the official texts overwrite the composed ones; when the answer is not
    // applied, the composed ones stay.
    if (ApplyOfficialText(answers.OfficialTextResponse, stationCode, days)) {
        for (int day = 0; day < kDays; ++day)
            view.SetDayText(day, OfficialDayText(days[static_cast<std::size_t>(day)]));
    }
}

// Asks the endpoint again, which may start the service, and returns a moved copy of the address;
// last_ is not changed. A failed start gives nothing, without a message, as there is no view here
// to show one.
std::optional<std::u16string> RefreshCycle::WeekPageUrl() {
    if (!endpoint_->OwnedByThisUser()) return last_.WeeklyForecastUrl;
    try {
        if (const auto base = endpoint_->Base())
            return OnOwnServiceBase(last_.WeeklyForecastUrl, *base);
    } catch (const OwnServiceStartError&) {
    }
    return std::nullopt;
}

}  // namespace velmaro
