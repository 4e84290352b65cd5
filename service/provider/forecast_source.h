#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forecast_day.h"
#include "provider/forecast_provider.h"
#include "provider/proxy_choice.h"
#include "service_metrics.h"
#include "stations/station_catalogue.h"
#include "upstream_budget.h"

namespace velmaro::service {

// A station's forecast as one request gets it.
struct ServedForecast {
    std::vector<ForecastDay> days;  // empty: nothing usable, never invented numbers
    ForecastOrigin origin;
    std::string note;  // how it was found, for the request's log line; nothing secret
    // No days because the provider could not be reached or answered badly, rather
    // than because it has no forecast for the station.
    bool unavailable = false;
    std::chrono::seconds freshFor{0};  // how long a client may keep the answer
};

class ForecastSource {
public:
    virtual ~ForecastSource() = default;
    // Whether the station is served at all: the catalogue gives its position.
    virtual bool Knows(const std::string& station) const = 0;
    // The answer when it is at hand without waiting for the provider: an unknown
    // station, a fresh cached forecast, a generated one.
    virtual std::optional<ServedForecast> Ready(const std::string& station) = 0;
    // The answer, waiting for the provider until `deadline` at the latest. Stations
    // the source does not know get no forecast.
    virtual ServedForecast Forecast(const std::string& station,
                                    std::chrono::steady_clock::time_point deadline) = 0;
    // Provider calls left, for the metrics; nothing for a source without a provider.
    virtual std::optional<UpstreamBudget::Left> BudgetLeft() { return std::nullopt; }
};

// Generated numbers for every station of the catalogue: tests and the offline demo.
std::unique_ptr<ForecastSource> MakeGeneratedSource(StationLocations stations);

// Real forecasts from the providers in the order given, the next asked when one
// fails, is over its budget, limits the service or answers what cannot be used;
// cached per station for `cacheLifetime`, and each station's last one kept in
// `keptFolder` (empty: nowhere) for a restart without the providers. `proxies` are the
// providers' way out: when it changes, failed stations are asked again at once.
// `metrics` must outlive the source.
std::unique_ptr<ForecastSource> MakeProviderSource(
    StationLocations stations, std::vector<std::unique_ptr<ForecastProvider>> providers,
    std::chrono::minutes cacheLifetime, std::filesystem::path keptFolder, ProxySources proxies,
    ServiceMetrics& metrics, std::function<void(const std::string&)> say);

}  // namespace velmaro::service
