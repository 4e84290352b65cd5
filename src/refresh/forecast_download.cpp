/*
 * Makes one refresh's requests in sequence and works out the week page address from the answer. A
 * DownloadError from any request drops the answers already received, so callers get a complete set
 * or nothing.
 */
#include "refresh/forecast_download.h"

#include "protocol/requests.h"
#include "stations/default_station.h"
#include "text/field_list.h"
#include "text/windows1251.h"

namespace velmaro {

std::optional<ForecastAnswers> DownloadForecast(ForecastClient& client, std::string_view base,
                                                std::u16string_view stationCode) {
    // The targets percent-encode bytes, so the code must be in Windows-1251 before they are built.
    const std::string code = ToWindows1251(stationCode);
    const std::string service(base);
    ForecastAnswers answers;
    client.StartCycle();
    try {
        answers.MainResponse = client.Get(service + PayloadTarget(code));
        answers.WeekPageResponse = client.Get(service + WeekPageTailTarget(code));
        // Compared as a number; the request then sends DefaultStationCode rather than the code as
        // it was given.
        if (FieldToInt(code) == kDefaultStationNumber)
            answers.OfficialTextResponse =
                client.Get(service + OfficialTextTarget(DefaultStationCode));
    } catch (const DownloadError&) {
        return std::nullopt;
    }
    return answers;
}

std::u16string UpdateWeeklyForecastUrl(std::u16string current, std::string_view base,
                                       std::u16string_view weekPageResponse) {
    // An empty tail would otherwise yield the bare week pages path and lose the working address.
    if (weekPageResponse.empty()) return current;
    return WeekPageAddress(base, weekPageResponse);
}

}  // namespace velmaro
