#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "provider/forecast_provider.h"
#include "provider/upstream_client.h"

namespace velmaro::service {

// What every provider over HTTP does alike: the budget, the way out, the call, the
// checks of its answer and the metrics. A provider says what it asks and how its
// answer reads; one that may answer without a call, or turns a call's answer into
// another (a 304 into the answer it confirms), says that too.
class HttpProvider : public ForecastProvider {
public:
    HttpProvider(std::string_view name, ProviderAccess access, ServiceMetrics& metrics,
                 SayLine say);

    std::string_view Name() const override { return name_; }
    FetchOutcome Fetch(const std::string& station, const StationLocation& place) final;
    std::optional<UpstreamBudget::Left> BudgetLeft() override { return budget_.Remaining(); }
    void Cancel() override { client_.Cancel(); }

protected:
    virtual UpstreamRequest Request(const std::string& station, const StationLocation& place) = 0;
    virtual std::optional<ProviderForecast> Parse(const std::string& body,
                                                  const StationLocation& place) const = 0;
    // An answer that needs no call; nothing when the provider must be asked.
    virtual std::optional<FetchOutcome> WithoutCall(const std::string&, const StationLocation&) {
        return std::nullopt;
    }
    virtual void Received(const std::string&, UpstreamAnswer&) {}

    // The checks every answer gets: it reads, it has the days the program shows, and
    // three of them from the station's today.
    FetchOutcome Understood(const UpstreamAnswer& answer, const StationLocation& place) const;

private:
    std::string name_;
    ServiceMetrics& metrics_;
    SayLine say_;
    UpstreamBudget budget_;
    std::atomic<bool> overBudget_{false};
    ProxySources proxies_;
    UpstreamClient client_;
};

}  // namespace velmaro::service
