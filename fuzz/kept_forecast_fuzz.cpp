// A kept forecast file, which anyone who can write the cache folder may have changed:
// no crash on any text, and an accepted one holds days the service can serve
// (forecast_checks.h) and writes back as the same text.
#include "forecast_checks.h"
#include "fuzz_support.h"
#include "provider/kept_forecasts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> providers = {"open-meteo", "met-norway"};
    const std::string text(Bytes(data, size));
    const auto forecast = velmaro::service::ParseKeptForecast(text, "27612", providers);
    if (!forecast) return 0;
    CheckForecastDays(*forecast);
    const auto again = velmaro::service::ParseKeptForecast(
        velmaro::service::KeptForecastText("27612", *forecast), "27612", providers);
    FUZZ_CHECK(again.has_value() && again->days == forecast->days &&
               again->issued == forecast->issued);
    return 0;
}
