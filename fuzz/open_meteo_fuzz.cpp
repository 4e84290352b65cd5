// Open-Meteo's JSON: no crash on any text, and every accepted answer holds days the
// service can serve (forecast_checks.h).
#include "forecast_checks.h"
#include "fuzz_support.h"
#include "provider/open_meteo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto forecast = velmaro::service::ParseOpenMeteoForecast(Bytes(data, size));
    if (!forecast) return 0;
    CheckForecastDays(*forecast);
    return 0;
}
