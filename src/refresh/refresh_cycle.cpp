#include "refresh/refresh_cycle.h"

#include <utility>

#include "own_service/own_service.h"
#include "protocol/forecast_payload.h"
#include "protocol/official_text.h"
#include "refresh/forecast_download.h"
#include "settings/secret.h"
#include "settings/settings.h"
#include "stations/city_list.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace velmaro {

RefreshCycle::RefreshCycle(const std::string& service, RefreshFiles files,
                           WeekdayNameFunction weekdayName)
    : endpoint_(MakeServiceEndpoint(service, files)),
      state_(endpoint_->FirstBase()),
      files_(std::move(files)),
      weekdayName_(std::move(weekdayName)) {
    client_.SetServiceOnLoopback(endpoint_->Loopback());
    client_.RequirePeerOfThisUser(endpoint_->OwnedByThisUser());
}

RefreshCycle::~RefreshCycle() = default;

void RefreshCycle::Run(ForecastView& view) {
    if (!PrepareService(view)) return;
    RunRefreshCycle(state_, client_, files_, weekdayName_, view);
}

bool RefreshCycle::PrepareService(ForecastView& view) {
    try {
        if (const auto base = endpoint_->Base()) {
            state_.ServiceBase = *base;
            return true;
        }
        view.ShowMessage(std::u16string(kNoConnectionMessage));
    } catch (const OwnServiceStartError& error) {
        view.ShowMessage(std::u16string(kServiceStartMessage) + FromUtf8(error.what()));
    }
    state_.FetchFailed = 1;
    return false;
}

std::optional<std::u16string> RefreshCycle::WeekPageUrl() {
    if (!endpoint_->OwnedByThisUser()) return state_.WeeklyForecastUrl;
    try {
        if (const auto base = endpoint_->Base())
            return OnOwnServiceBase(state_.WeeklyForecastUrl, *base);
    } catch (const OwnServiceStartError&) {
    }
    return std::nullopt;
}

void RunRefreshCycle(ForecastState& state, ForecastClient& client, const RefreshFiles& files,
                     const WeekdayNameFunction& weekdayName, ForecastView& view) {
    const Settings settings = ReadSettings(files.settings, files.settingsDefaults);
    // Without this the refresh would go out with an empty password and end in the
    // connection message, which names no cause.
    const bool passwordNeeded =
        settings.ConnectionMode != 1 && !settings.ProxyHost.empty() && !settings.ProxyLogin.empty();
    if (passwordNeeded && settings.KeepStoredProxyPassword && !state.PasswordAdviceShown) {
        state.PasswordAdviceShown = true;
        view.ShowMessage(UnreadablePasswordAdvice(files.settings));
    }
    client.ApplyConnectionSettings(settings);
    const std::string stationCode = ResolveStationCode(settings.StationIndex, files.cityList);

    if (DownloadForecast(client, ToWideText(stationCode), state) == 1) {
        view.ShowMessage(std::u16string(kNoConnectionMessage));
        return;
    }
    UpdateWeeklyForecastUrl(state);
    if (!DecodeForecastPayload(state.MainResponse, state.Days)) {
        view.ShowMessage(std::u16string(kNoDataMessage));
        return;
    }
    state.FetchFailed = 0;

    for (int day = 0; day < 3; ++day)
        view.SetDayCondition(day, state.Days[static_cast<std::size_t>(day)].Condition);
    // Each label is set as soon as its text is composed, so an invalid date leaves
    // the earlier days new and the later ones as they were.
    for (int day = 0; day < 3; ++day)
        view.SetDayText(day, DayText(state.Days[static_cast<std::size_t>(day)], weekdayName));
    view.SetStationName(settings.StationName);

    if (ApplyOfficialText(state.OfficialTextResponse, stationCode, state.Days)) {
        for (int day = 0; day < 3; ++day)
            view.SetDayText(day, OfficialDayText(state.Days[static_cast<std::size_t>(day)]));
    }
}

}  // namespace velmaro
