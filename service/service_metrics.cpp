/*
 * Keeps the service's counts in memory and writes them out as Prometheus text. Counts with a label
 * from a map, the latency buckets and the latency sum sit behind mutex_, while the plain totals
 * and the cache counts are atomics that are raised without it. Text takes the same mutex and reads
 * both kinds into one string. No method resets a count, so each runs from the object's
 * construction.
 */
#include "service_metrics.h"

#include <cstdio>

namespace velmaro::service {
namespace {

// Slot i of cacheAnswers_ counts kCacheUses[i], so the two must stay the same length. A new
// CacheUse needs a place in both, or its answers are counted nowhere.
constexpr std::array<CacheUse, 4> kCacheUses = {CacheUse::Hit, CacheUse::Miss, CacheUse::Stale,
                                                CacheUse::None};

// Six significant digits without trailing zeros: the bounds come out as "0.05" and "15", where
// std::to_string would give "0.050000".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Goes once before a metric's samples. The help text is put in as it is, so it must stay on one
// line.
void Header(std::string& text, const char* name, const char* type, const char* help) {
    text += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

}  // namespace

void ServiceMetrics::CountRequest(std::string_view route, int status) {
    const std::lock_guard lock(mutex_);
    // A pair not seen before starts at 0, so its first request makes it 1.
    ++requests_[{std::string(route), status}];
}

void ServiceMetrics::CountUnsent(std::string_view route) {
    const std::lock_guard lock(mutex_);
    ++unsent_[std::string(route)];
}

void ServiceMetrics::CountCacheAnswer(CacheUse use) {
    for (std::size_t i = 0; i < kCacheUses.size(); ++i)
        if (kCacheUses[i] == use) ++cacheAnswers_[i];
}

void ServiceMetrics::CountProviderCall(bool failed, std::chrono::milliseconds took) {
    // Raised before the lock is taken: a Text that finds this call in the buckets then finds it in
    // the total too, so the +Inf bucket is never below a finite one.
    ++providerCalls_;
    if (failed) ++providerFailures_;
    const double seconds = double(took.count()) / 1000;
    const std::lock_guard lock(mutex_);
    latencySum_ += seconds;
    // The buckets are cumulative, as the histogram format wants: 300 ms is 0.3 s and raises the
    // five from 0.5 to 15, while 20 s raises none and shows only in +Inf.
    for (std::size_t i = 0; i < kLatencyBounds.size(); ++i)
        if (seconds <= kLatencyBounds[i]) ++latencyBuckets_[i];
}

void ServiceMetrics::CountOverBudget() { ++overBudget_; }

void ServiceMetrics::CountProxyLoginRefused() { ++proxyLoginRefused_; }

void ServiceMetrics::CountAnswerFrom(std::string_view provider) {
    const std::lock_guard lock(mutex_);
    // The map's std::less<> lets find take the string_view as it is; a std::string is made only
    // for a provider's first answer.
    const auto found = answersFrom_.find(provider);
    if (found != answersFrom_.end())
        ++found->second;
    else
        answersFrom_.emplace(provider, 1);
}

std::string ServiceMetrics::Text(const UpstreamBudget::Left* budget) const {
    std::string text;
    // Held for the whole text, as the maps must not change while they are walked and the buckets
    // must match the sum. The atomics may still rise meanwhile.
    const std::lock_guard lock(mutex_);
    Header(text, "velmaro_requests_total", "counter", "Requests answered, by route and status.");
    // Only pairs already counted have a line, in the map's order. The route goes between the
    // quotes unescaped, so it must hold no quote, backslash or line break.
    for (const auto& [key, count] : requests_)
        text += "velmaro_requests_total{route=\"" + key.first + "\",status=\"" +
                std::to_string(key.second) + "\"} " + std::to_string(count) + "\n";
    Header(text, "velmaro_answers_not_sent_total", "counter",
           "Answers that did not go out (the client left, the connection failed), by route.");
    for (const auto& [route, count] : unsent_)
        text += "velmaro_answers_not_sent_total{route=\"" + route + "\"} " + std::to_string(count) +
                "\n";
    Header(text, "velmaro_cache_answers_total", "counter",
           "Forecasts answered from the cache (hit), after a provider call (miss), from an "
           "older forecast while the provider fails (stale), or without one (none).");
    // Unlike the map counts, all four uses are printed even while they are 0.
    for (std::size_t i = 0; i < kCacheUses.size(); ++i)
        text += std::string("velmaro_cache_answers_total{use=\"") + CacheUseName(kCacheUses[i]) +
                "\"} " + std::to_string(cacheAnswers_[i].load()) + "\n";
    Header(text, "velmaro_provider_calls_total", "counter", "Calls to the forecast provider.");
    text += "velmaro_provider_calls_total " + std::to_string(providerCalls_.load()) + "\n";
    Header(text, "velmaro_forecasts_by_provider_total", "counter",
           "Stations' forecasts that each provider gave.");
    for (const auto& [provider, count] : answersFrom_)
        text += "velmaro_forecasts_by_provider_total{provider=\"" + provider + "\"} " +
                std::to_string(count) + "\n";
    Header(text, "velmaro_provider_failures_total", "counter",
           "Provider calls that brought no usable forecast.");
    text += "velmaro_provider_failures_total " + std::to_string(providerFailures_.load()) + "\n";
    Header(text, "velmaro_provider_over_budget_total", "counter",
           "Provider calls not made because the upstream budget was used up.");
    text += "velmaro_provider_over_budget_total " + std::to_string(overBudget_.load()) + "\n";
    Header(text, "velmaro_proxy_login_refused_total", "counter",
           "Provider calls that the proxy refused (407) the login of.");
    text += "velmaro_proxy_login_refused_total " + std::to_string(proxyLoginRefused_.load()) + "\n";
    Header(text, "velmaro_provider_call_seconds", "histogram", "How long provider calls took.");
    for (std::size_t i = 0; i < kLatencyBounds.size(); ++i)
        text += "velmaro_provider_call_seconds_bucket{le=\"" + Number(kLatencyBounds[i]) + "\"} " +
                std::to_string(latencyBuckets_[i]) + "\n";
    text += "velmaro_provider_call_seconds_bucket{le=\"+Inf\"} " +
            std::to_string(providerCalls_.load()) + "\n";
    text += "velmaro_provider_call_seconds_sum " + Number(latencySum_) + "\n";
    text += "velmaro_provider_call_seconds_count " + std::to_string(providerCalls_.load()) + "\n";
    // Without a budget the gauge is left out, header included, rather than shown as 0 calls left.
    if (budget != nullptr) {
        Header(text, "velmaro_upstream_budget_left", "gauge",
               "Provider calls left in the current minute and day.");
        text += "velmaro_upstream_budget_left{window=\"minute\"} " +
                std::to_string(budget->minute) + "\n";
        text +=
            "velmaro_upstream_budget_left{window=\"day\"} " + std::to_string(budget->day) + "\n";
    }
    return text;
}

}  // namespace velmaro::service
