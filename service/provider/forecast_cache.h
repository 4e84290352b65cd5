#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "cache_use.h"
#include "forecast_day.h"

namespace velmaro::service {

// How one upstream request went, for the log.
struct UpstreamTry {
    long status = 0;
    std::chrono::milliseconds took{0};
    std::string error;  // why there is no forecast
    std::string via;    // the proxy it went through, when it did
};

struct FetchOutcome {
    std::optional<ProviderForecast> forecast;  // nothing when the provider failed
    UpstreamTry upstream;
    bool noData = false;  // the provider answered well but has no forecast for the place
};

struct CacheAnswer {
    std::shared_ptr<const ProviderForecast> forecast;  // null: nothing usable
    CacheUse use = CacheUse::None;
    std::optional<UpstreamTry> fetched;  // set when this request went upstream
    bool noData = false;                 // no forecast because the provider has none, not a failure
    std::chrono::seconds freshFor{0};    // how much longer the forecast counts as fresh
    std::string waiting = {};  // why the provider was not asked, when it was not and should be
};

// The days of a forecast from the station's today on, while three of them remain:
// after the station's midnight its second day becomes the first, for one day. Null
// when fewer remain, which makes an answer of the provider unusable.
std::shared_ptr<const ProviderForecast> DaysFromStationToday(
    const std::shared_ptr<const ProviderForecast>& forecast,
    std::chrono::system_clock::time_point wallNow);

// Why an answer that DaysFromStationToday refuses counts as a failed provider call.
inline constexpr const char* kNotFromStationToday =
    "its days do not give three from the station's today";

// The clocks the cache reads; tests set their own.
struct CacheClock {
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
    std::function<std::chrono::system_clock::time_point()> wallNow = std::chrono::system_clock::now;
};

// Forecasts per station, fresh for a set lifetime. Concurrent requests for one
// station share one upstream request, and a request waits for another's upstream
// request until its deadline at the latest; after a failure the station's upstream
// is left alone for kRetryAfterFailure while an earlier forecast that still has
// three days from the station's today on is served. At most `capacity` stations are
// kept, the least recently asked for leaving first.
class ForecastCache {
public:
    using Fetch = std::function<FetchOutcome(const std::string& station)>;
    // Runs an upstream request on another thread; false when it cannot take more.
    // Without one, the request that finds the station cold asks the provider itself.
    using Runner = std::function<bool(std::function<void()>)>;

    // The forecast kept for a station by an earlier run, with its `issued` time.
    using Recall = std::function<std::optional<ProviderForecast>(const std::string& station)>;

    static constexpr std::chrono::seconds kRetryAfterFailure{60};
    static constexpr std::size_t kDefaultCapacity = 4096;

    ForecastCache(std::chrono::minutes lifetime, Fetch fetch,
                  std::size_t capacity = kDefaultCapacity, CacheClock clock = {}, Runner run = {});

    // Waits for the provider when the station has no fresh forecast, until
    // `deadline` at the latest when the upstream request runs on another thread.
    CacheAnswer Get(const std::string& station, std::chrono::steady_clock::time_point deadline =
                                                    std::chrono::steady_clock::time_point::max());

    // Ends every station's pause after a failure: the way to the provider changed
    // (a proxy saved in the settings dialog), so the next request asks it again.
    void ForgetFailures();

    // The fresh forecast of the station, when there is one, without waiting.
    std::optional<CacheAnswer> Peek(const std::string& station);

    // Where a station's forecast is looked for the first time this run asks for it: a
    // kept one counts as fetched when it was, fresh for what is left of the lifetime
    // and served while the provider fails as long as it has three days from the
    // station's today. Set before the first request.
    void RecallWith(Recall recall) { recall_ = std::move(recall); }

    std::size_t Size() const;

private:
    struct Entry {
        std::shared_ptr<const ProviderForecast> forecast;
        std::chrono::steady_clock::time_point fetchedAt;
        std::optional<std::chrono::steady_clock::time_point> failedAt;
        bool noData = false;  // the last answer was one without a forecast
        bool fetching = false;
        std::uint64_t begun = 0;     // upstream requests started for the station
        std::uint64_t finished = 0;  // the last one of them that has ended
        CacheAnswer lastAnswer;      // what it brought, for the request that started it
        std::list<std::string>::iterator recency;
    };

    std::shared_ptr<Entry> Touch(const std::string& station);
    void Recalled(Entry& entry, const std::string& station) const;
    std::chrono::seconds FreshFor(const Entry& entry) const;
    std::shared_ptr<const ProviderForecast> Usable(
        const std::shared_ptr<const ProviderForecast>& forecast) const;
    FetchOutcome FetchGuarded(const std::string& station) const;
    CacheAnswer Store(Entry& entry, FetchOutcome outcome);

    std::chrono::minutes lifetime_;
    Fetch fetch_;
    std::size_t capacity_;
    CacheClock clock_;
    Runner run_;
    Recall recall_;
    mutable std::mutex mutex_;
    std::condition_variable fetched_;
    std::unordered_map<std::string, std::shared_ptr<Entry>> entries_;
    std::list<std::string> recency_;  // most recently asked for first
};

}  // namespace velmaro::service
