/*
 * Keeps one entry per station and decides, per request, whether to answer from it or to fetch. Get
 * moves the entry to the front through Touch, then answers, waits for another thread's fetch, or
 * fetches itself with the mutex released. The mutex guards the map, the recency list and the
 * entries' fields; the map and the list hold the same stations.
 */
#include "forecast_cache.h"

namespace velmaro::service {

const char* CacheUseName(CacheUse use) {
    switch (use) {
        case CacheUse::Hit:
            return "hit";
        case CacheUse::Miss:
            return "miss";
        case CacheUse::Stale:
            return "stale";
        case CacheUse::None:
            break;
    }
    return "none";
}

ForecastCache::ForecastCache(std::chrono::minutes lifetime, Fetch fetch, std::size_t capacity,
                             CacheClock clock)
    : lifetime_(lifetime),
      fetch_(std::move(fetch)),
      capacity_(capacity),
      clock_(std::move(clock)) {}

std::size_t ForecastCache::Size() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

// The station's entry, made most recent; the least recent idle entries leave when
// there are too many.
std::shared_ptr<ForecastCache::Entry> ForecastCache::Touch(const std::string& station) {
    auto found = entries_.find(station);
    if (found != entries_.end()) {
        // splice moves the node without invalidating iterators, so the entry's recency stays
        // valid.
        recency_.splice(recency_.begin(), recency_, found->second->recency);
        return found->second;
    }
    auto entry = std::make_shared<Entry>();
    recency_.push_front(station);
    entry->recency = recency_.begin();
    entries_.emplace(station, entry);
    // The walk stops before the front, which is the new station. Entries being fetched are
    // skipped, so the size can exceed the capacity for a while.
    for (auto last = std::prev(recency_.end());
         entries_.size() > capacity_ && last != recency_.begin();) {
        const auto victim = entries_.find(*last);
        // Taken before the erase, which invalidates last.
        const auto previous = std::prev(last);
        if (!victim->second->fetching) {
            entries_.erase(victim);
            recency_.erase(last);
        }
        last = previous;
    }
    return entry;
}

// A forecast is worth serving while its first day is not yet past at the station.
bool ForecastCache::Usable(const ProviderForecast* forecast) const {
    if (forecast == nullptr || forecast->days.empty()) return false;
    // At 22:30 UTC on the 17th with an offset of 10800, the station is at 01:30 on the 18th, so a
    // forecast starting on the 17th is unusable.
    const auto stationNow = clock_.wallNow() + std::chrono::seconds(forecast->utcOffsetSeconds);
    const std::chrono::year_month_day stationToday{
        std::chrono::floor<std::chrono::days>(stationNow)};
    return std::chrono::sys_days{forecast->days.front().date} >=
           std::chrono::sys_days{stationToday};
}

// A provider that throws has failed like any other.
FetchOutcome ForecastCache::FetchGuarded(const std::string& station) const {
    try {
        return fetch_(station);
    } catch (...) {
        // An escaping exception would leave fetching set and the waiters blocked; an empty outcome
        // counts as a failure.
        return {};
    }
}

CacheAnswer ForecastCache::Get(const std::string& station) {
    std::unique_lock lock(mutex_);
    const std::shared_ptr<Entry> entry = Touch(station);
    // Each wake-up checks everything again, because fetched_ is shared by all stations.
    for (;;) {
        const auto now = clock_.now();
        const bool fresh = entry->forecast && now - entry->fetchedAt < lifetime_;
        if (fresh && Usable(entry->forecast.get())) return {entry->forecast, CacheUse::Hit, {}};
        if (entry->fetching) {
            fetched_.wait(lock);
            continue;
        }
        // Waiters of a failed fetch end here too, instead of each repeating it.
        if (entry->failedAt && now - *entry->failedAt < kRetryAfterFailure) {
            if (Usable(entry->forecast.get())) return {entry->forecast, CacheUse::Stale, {}};
            return {nullptr, CacheUse::None, {}};
        }
        break;
    }

    entry->fetching = true;
    // Other stations are served during the fetch.
    lock.unlock();
    FetchOutcome outcome = FetchGuarded(station);
    lock.lock();
    entry->fetching = false;
    CacheAnswer answer;
    if (outcome.forecast) {
        entry->forecast = std::make_shared<const ProviderForecast>(std::move(*outcome.forecast));
        entry->fetchedAt = clock_.now();
        entry->failedAt.reset();
        answer = {entry->forecast, CacheUse::Miss, {}};
    } else {
        entry->failedAt = clock_.now();
        if (Usable(entry->forecast.get())) answer = {entry->forecast, CacheUse::Stale, {}};
    }
    answer.fetched = std::move(outcome.upstream);
    fetched_.notify_all();
    return answer;
}

}  // namespace velmaro::service
