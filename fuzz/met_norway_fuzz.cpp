// MET Norway's JSON: no crash on any text, and every accepted answer holds days the
// service can serve (forecast_checks.h), for a station of any height and time zone.
#include "forecast_checks.h"
#include "fuzz_support.h"
#include "provider/met_norway.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const auto& [altitude, offset] :
         {std::pair{156.0, 3 * 3600}, std::pair{-28.0, -10 * 3600}, std::pair{4300.0, 14 * 3600}}) {
        const auto forecast =
            velmaro::service::ParseMetNorwayForecast(Bytes(data, size), altitude, offset);
        if (forecast) CheckForecastDays(*forecast);
    }
    return 0;
}
