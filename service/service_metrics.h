#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "cache_use.h"
#include "upstream_budget.h"

namespace velmaro::service {

// What an operator watches, for GET /metrics in Prometheus' text format: requests by
// route and status, how the cache answered, the provider's calls, failures and
// latency, and the upstream budget left. Safe to use from several threads.
class ServiceMetrics {
public:
    void CountRequest(std::string_view route, int status);
    // An answer that did not go out: the connection ended before taking it, or failed
    // while sending it.
    void CountUnsent(std::string_view route);
    void CountCacheAnswer(CacheUse use);
    void CountProviderCall(bool failed, std::chrono::milliseconds took);
    void CountOverBudget();
    void CountProxyLoginRefused();
    // A station's forecast that this provider gave, the first one asked or the next.
    void CountAnswerFrom(std::string_view provider);

    std::string Text(const UpstreamBudget::Left* budget) const;

private:
    static constexpr std::array<double, 8> kLatencyBounds = {0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 15};

    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, unsigned long> requests_;
    std::map<std::string, unsigned long, std::less<>> unsent_;
    std::map<std::string, unsigned long, std::less<>> answersFrom_;
    std::array<std::atomic<unsigned long>, 4> cacheAnswers_{};
    std::atomic<unsigned long> providerCalls_{0};
    std::atomic<unsigned long> providerFailures_{0};
    std::atomic<unsigned long> overBudget_{0};
    std::atomic<unsigned long> proxyLoginRefused_{0};
    std::array<unsigned long, kLatencyBounds.size()> latencyBuckets_{};
    double latencySum_ = 0;
};

}  // namespace velmaro::service
