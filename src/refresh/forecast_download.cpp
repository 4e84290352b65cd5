#include "refresh/forecast_download.h"

#include "stations/default_station.h"
#include "text/field_list.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace velmaro {
std::string EncodeQueryValue(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 0x0F]);
        }
    }
    return encoded;
}

std::int32_t DownloadForecast(ForecastClient& client, std::u16string_view stationCode,
                              ForecastState& state) {
    const std::string code = ToWindows1251(stationCode);
    const std::string station = EncodeQueryValue(code);
    const std::string& base = state.ServiceBase;
    client.StartCycle();
    try {
        state.MainResponse = client.Get(base + "/rppr.php?s=" + station);
        state.WeekPageResponse = client.Get(base + "/rppr.php?itu&s=" + station);
        if (FieldToInt(code) == kDefaultStationNumber)
            state.OfficialTextResponse =
                client.Get(base + "/rpprof.php?s=" + std::string(DefaultStationCode));
    } catch (const DownloadError&) {
        state.FetchFailed = 1;
        return 1;
    }
    return 0;
}

void UpdateWeeklyForecastUrl(ForecastState& state) {
    if (state.WeekPageResponse.empty()) return;
    state.WeeklyForecastUrl =
        FromUtf8(state.ServiceBase) + u"/forecasts5000/" + state.WeekPageResponse;
}

}  // namespace velmaro
