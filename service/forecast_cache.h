#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "open_meteo.h"

namespace velmaro::service {

// How a request was answered, for the log.
enum class CacheUse { Hit, Miss, Stale, None };
const char* CacheUseName(CacheUse use);

// How one upstream request went, for the log.
struct UpstreamTry {
    long status = 0;
    std::chrono::milliseconds took{0};
    std::string error;  // why there is no forecast
};

struct FetchOutcome {
    std::optional<ProviderForecast> forecast;  // nothing when the provider failed
    UpstreamTry upstream;
};

struct CacheAnswer {
    std::shared_ptr<const ProviderForecast> forecast;  // null: nothing usable
    CacheUse use = CacheUse::None;
    std::optional<UpstreamTry> fetched;  // set when this request went upstream
};

// The clocks the cache reads; tests set their own.
struct CacheClock {
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
    std::function<std::chrono::system_clock::time_point()> wallNow = std::chrono::system_clock::now;
};

// Forecasts per station, fresh for a set lifetime. Concurrent requests for one
// station share one upstream request; after a failure the station's upstream is
// left alone for kRetryAfterFailure while an earlier forecast whose first day has
// not yet passed is served. At most `capacity` stations are kept, the least
// recently asked for leaving first.
class ForecastCache {
public:
    using Fetch = std::function<FetchOutcome(const std::string& station)>;

    static constexpr std::chrono::seconds kRetryAfterFailure{60};
    static constexpr std::size_t kDefaultCapacity = 4096;

    ForecastCache(std::chrono::minutes lifetime, Fetch fetch,
                  std::size_t capacity = kDefaultCapacity, CacheClock clock = {});

    CacheAnswer Get(const std::string& station);

    std::size_t Size() const;

private:
    struct Entry {
        std::shared_ptr<const ProviderForecast> forecast;
        std::chrono::steady_clock::time_point fetchedAt;
        std::optional<std::chrono::steady_clock::time_point> failedAt;
        bool fetching = false;
        std::list<std::string>::iterator recency;
    };

    std::shared_ptr<Entry> Touch(const std::string& station);
    bool Usable(const ProviderForecast* forecast) const;
    FetchOutcome FetchGuarded(const std::string& station) const;

    std::chrono::minutes lifetime_;
    Fetch fetch_;
    std::size_t capacity_;
    CacheClock clock_;
    mutable std::mutex mutex_;
    std::condition_variable fetched_;
    std::unordered_map<std::string, std::shared_ptr<Entry>> entries_;
    std::list<std::string> recency_;  // most recently asked for first
};

}  // namespace velmaro::service
