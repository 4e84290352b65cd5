#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "forecast_day.h"
#include "provider/forecast_cache.h"
#include "provider/proxy_choice.h"
#include "service_metrics.h"
#include "stations/station_catalogue.h"
#include "upstream_budget.h"

namespace velmaro::service {

// The providers the service can ask, by the names of --provider and the kept files.
inline constexpr std::string_view kOpenMeteo = "open-meteo";
inline constexpr std::string_view kMetNorway = "met-norway";

// How the service reaches one provider.
struct ProviderAccess {
    std::string upstream;  // the provider's base address
    std::string apiKey;    // Open-Meteo's subscription key; empty: the free API
    int callsPerMinute = UpstreamBudget::kDefaultPerMinute;
    int callsPerDay = UpstreamBudget::kDefaultPerDay;
    ProxySources proxies;
    std::filesystem::path caFile;  // certificates to trust instead of the system's
};

// One forecast provider: its calls within its own budget, through the way out chosen
// anew for each call, each answer checked before it counts.
class ForecastProvider {
public:
    virtual ~ForecastProvider() = default;
    virtual std::string_view Name() const = 0;
    // The station's forecast, or why there is none (FetchOutcome::upstream.error).
    virtual FetchOutcome Fetch(const std::string& station, const StationLocation& place) = 0;
    virtual std::optional<UpstreamBudget::Left> BudgetLeft() = 0;
    // Ends the calls under way and every later one at once, as failures.
    virtual void Cancel() = 0;
};

// `say` writes a line of its own to the log; `metrics` must outlive the provider.
using SayLine = std::function<void(const std::string&)>;
std::unique_ptr<ForecastProvider> MakeOpenMeteoProvider(ProviderAccess access,
                                                        ServiceMetrics& metrics, SayLine say);
std::unique_ptr<ForecastProvider> MakeMetNorwayProvider(ProviderAccess access,
                                                        ServiceMetrics& metrics, SayLine say);

// The attribution each provider's licence asks for, and what the service changed in
// its data, for the foot of the week page.
DataCredit CreditOf(std::string_view provider);

}  // namespace velmaro::service
