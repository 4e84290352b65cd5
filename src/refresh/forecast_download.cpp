#include "refresh/forecast_download.h"

#include "protocol/requests.h"
#include "stations/default_station.h"
#include "text/field_list.h"
#include "text/windows1251.h"

namespace velmaro {

std::int32_t DownloadForecast(ForecastClient& client, std::u16string_view stationCode,
                              ForecastState& state) {
    const std::string code = ToWindows1251(stationCode);
    const std::string& base = state.ServiceBase;
    client.StartCycle();
    try {
        state.MainResponse = client.Get(base + PayloadTarget(code));
        state.WeekPageResponse = client.Get(base + WeekPageTailTarget(code));
        if (FieldToInt(code) == kDefaultStationNumber)
            state.OfficialTextResponse = client.Get(base + OfficialTextTarget(DefaultStationCode));
    } catch (const DownloadError&) {
        state.FetchFailed = 1;
        return 1;
    }
    return 0;
}

void UpdateWeeklyForecastUrl(ForecastState& state) {
    if (state.WeekPageResponse.empty()) return;
    state.WeeklyForecastUrl = WeekPageAddress(state.ServiceBase, state.WeekPageResponse);
}

}  // namespace velmaro
