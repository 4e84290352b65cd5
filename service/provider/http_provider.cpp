/*
 * Makes one provider call over HTTP and reduces the result to either a usable forecast or an error
 * text. Fetch lets the derived class answer without a call, then takes from the budget, picks the
 * proxy, sends the request and passes the answer through Received and Understood. The derived
 * class supplies the request and the parsing; the checks and metrics here are the same for all.
 */
#include "provider/http_provider.h"

#include <utility>

namespace velmaro::service {

HttpProvider::HttpProvider(std::string_view name, ProviderAccess access, ServiceMetrics& metrics,
                           SayLine say)
    : name_(name),
      metrics_(metrics),
      say_(std::move(say)),
      budget_(access.callsPerMinute, access.callsPerDay),
      proxies_(std::move(access.proxies)),
      client_(std::move(access.upstream), std::move(access.caFile)) {}

FetchOutcome HttpProvider::Fetch(const std::string& station, const StationLocation& place) {
    if (auto ready = WithoutCall(station, place)) return std::move(*ready);
    if (!budget_.Take()) {
        metrics_.CountOverBudget();
        // One line when the budget runs out, not one per refused call.
        if (!overBudget_.exchange(true))
            say_("upstream budget of " + name_ +
                 " used up: no calls to it until it renews; cached forecasts are served");
        return {std::nullopt, {0, {}, "over the upstream budget", {}}};
    }
    // A granted call rearms the log line for the next time the budget runs out.
    overBudget_ = false;
    // Chosen by the provider's address alone: a PAC script never sees a key of the query.
    const UpstreamProxy proxy = ChooseProxy(proxies_, client_.Base() + "/");
    UpstreamAnswer answer = client_.Get(Request(station, place), proxy);
    // Must come before Understood: a derived class may rewrite the answer here, and a 304 left as
    // it is would become the error "status 304".
    Received(station, answer);
    FetchOutcome outcome = Understood(answer, place);
    outcome.upstream.via = proxy.Via(client_.Base());
    // Counted after the checks, so a 200 with unusable content is a failed call too.
    metrics_.CountProviderCall(!outcome.forecast, answer.took);
    if (answer.proxyRefusedLogin) metrics_.CountProxyLoginRefused();
    return outcome;
}

FetchOutcome HttpProvider::Understood(const UpstreamAnswer& answer,
                                      const StationLocation& place) const {
    FetchOutcome outcome{std::nullopt, {answer.status, answer.took, answer.error, {}}};
    if (answer.status >= 200 && answer.status <= 299) {
        outcome.forecast = Parse(answer.body, place);
        if (!outcome.forecast) {
            outcome.upstream.error = "not the forecast asked for";
        } else if (outcome.forecast->days.size() < kServedDays) {
            outcome.forecast.reset();
            // Only this case sets `noData`; the other failures may pass, and the source reports
            // them as unavailable.
            outcome.noData = true;
            outcome.upstream.error = "no forecast for the place";
        } else if (!DaysFromStationToday(
                       std::make_shared<const ProviderForecast>(*outcome.forecast),
                       std::chrono::system_clock::now())) {
            // Counted as the failure that the cache takes it for.
            outcome.forecast.reset();
            outcome.upstream.error = kNotFromStationToday;
        }
    } else if (outcome.upstream.error.empty()) {
        outcome.upstream.error = "status " + std::to_string(answer.status);
    }
    return outcome;
}

}  // namespace velmaro::service
