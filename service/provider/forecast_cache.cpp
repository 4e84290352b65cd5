#include "provider/forecast_cache.h"

#include <algorithm>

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
                             CacheClock clock, Runner run)
    : lifetime_(lifetime),
      fetch_(std::move(fetch)),
      capacity_(capacity),
      clock_(std::move(clock)),
      run_(std::move(run)) {}

std::size_t ForecastCache::Size() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

// The station's entry, made most recent; the least recent idle entries leave when
// there are too many.
std::shared_ptr<ForecastCache::Entry> ForecastCache::Touch(const std::string& station) {
    auto found = entries_.find(station);
    if (found != entries_.end()) {
        recency_.splice(recency_.begin(), recency_, found->second->recency);
        return found->second;
    }
    auto entry = std::make_shared<Entry>();
    recency_.push_front(station);
    entry->recency = recency_.begin();
    entries_.emplace(station, entry);
    if (recall_) Recalled(*entry, station);
    for (auto last = std::prev(recency_.end());
         entries_.size() > capacity_ && last != recency_.begin();) {
        const auto victim = entries_.find(*last);
        const auto previous = std::prev(last);
        if (!victim->second->fetching) {
            entries_.erase(victim);
            recency_.erase(last);
        }
        last = previous;
    }
    return entry;
}

// A kept forecast counts as fetched when it was issued: an hour-old one is stale at
// once for a lifetime of 30 minutes, a minute-old one fresh for 29.
void ForecastCache::Recalled(Entry& entry, const std::string& station) const {
    std::optional<ProviderForecast> kept;
    try {
        kept = recall_(station);
    } catch (...) {
        return;
    }
    if (!kept || !kept->issued) return;
    const auto age =
        std::max(std::chrono::system_clock::duration::zero(), clock_.wallNow() - *kept->issued);
    kept->kept = true;
    entry.forecast = std::make_shared<const ProviderForecast>(std::move(*kept));
    entry.fetchedAt =
        clock_.now() -
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::min<std::chrono::system_clock::duration>(age, std::chrono::hours(24 * 365)));
}

std::chrono::seconds ForecastCache::FreshFor(const Entry& entry) const {
    return std::chrono::ceil<std::chrono::seconds>(lifetime_ - (clock_.now() - entry.fetchedAt));
}

std::shared_ptr<const ProviderForecast> DaysFromStationToday(
    const std::shared_ptr<const ProviderForecast>& forecast,
    std::chrono::system_clock::time_point wallNow) {
    if (forecast == nullptr || forecast->days.empty()) return nullptr;
    const auto stationNow = wallNow + std::chrono::seconds(forecast->utcOffsetSeconds);
    const std::chrono::sys_days stationToday = std::chrono::floor<std::chrono::days>(stationNow);
    const auto& days = forecast->days;
    const auto today = std::find_if(days.begin(), days.end(), [&](const ForecastDay& day) {
        return std::chrono::sys_days{day.date} >= stationToday;
    });
    const auto passed = today - days.begin();
    if (passed > 1 || days.end() - today < static_cast<std::ptrdiff_t>(kServedDays)) return nullptr;
    if (passed == 0) return forecast;
    auto rest = std::make_shared<ProviderForecast>(*forecast);
    rest->days.erase(rest->days.begin(), rest->days.begin() + passed);
    return rest;
}

std::shared_ptr<const ProviderForecast> ForecastCache::Usable(
    const std::shared_ptr<const ProviderForecast>& forecast) const {
    return DaysFromStationToday(forecast, clock_.wallNow());
}

// A provider that throws has failed like any other.
FetchOutcome ForecastCache::FetchGuarded(const std::string& station) const {
    try {
        return fetch_(station);
    } catch (...) {
        return {};
    }
}

std::optional<CacheAnswer> ForecastCache::Peek(const std::string& station) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(station);
    if (found == entries_.end() && !recall_) return std::nullopt;
    // A station first asked for this run may have a fresh kept forecast.
    const std::shared_ptr<Entry> held = found == entries_.end() ? Touch(station) : found->second;
    const Entry& entry = *held;
    if (!entry.forecast || clock_.now() - entry.fetchedAt >= lifetime_) return std::nullopt;
    auto usable = Usable(entry.forecast);
    if (!usable) return std::nullopt;
    Touch(station);
    return CacheAnswer{std::move(usable), CacheUse::Hit, {}, false, FreshFor(entry)};
}

CacheAnswer ForecastCache::Get(const std::string& station,
                               std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    const std::shared_ptr<Entry> entry = Touch(station);
    std::uint64_t started = 0;  // the upstream request this call started
    for (;;) {
        if (started != 0 && entry->finished >= started) return entry->lastAnswer;
        const auto now = clock_.now();
        const bool fresh = entry->forecast && now - entry->fetchedAt < lifetime_;
        if (auto usable = fresh ? Usable(entry->forecast) : nullptr)
            return {std::move(usable), CacheUse::Hit, {}, false, FreshFor(*entry)};
        const bool retryLater = entry->failedAt && now - *entry->failedAt < kRetryAfterFailure;
        const bool late = std::chrono::steady_clock::now() >= deadline;
        if (retryLater || (entry->fetching && late)) {
            CacheAnswer answer{Usable(entry->forecast), CacheUse::Stale, {}};
            if (!answer.forecast) answer = {nullptr, CacheUse::None, {}, entry->noData};
            answer.waiting =
                retryLater ? "waiting after a failure " +
                                 std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                    now - *entry->failedAt)
                                                    .count()) +
                                 " s ago"
                           : "the provider has not answered yet";
            return answer;
        }
        if (entry->fetching) {
            fetched_.wait_until(lock, deadline);
            continue;
        }
        entry->fetching = true;
        started = ++entry->begun;
        if (!run_) {
            // Without a runner the asking thread asks the provider itself.
            lock.unlock();
            FetchOutcome outcome = FetchGuarded(station);
            lock.lock();
            return Store(*entry, std::move(outcome));
        }
        const bool running = run_([this, station, entry] {
            FetchOutcome outcome = FetchGuarded(station);
            const std::lock_guard fetchLock(mutex_);
            Store(*entry, std::move(outcome));
        });
        if (!running)
            Store(*entry, FetchOutcome{std::nullopt, {0, {}, "too many upstream requests", {}}});
    }
}

void ForecastCache::ForgetFailures() {
    const std::lock_guard lock(mutex_);
    for (auto& [station, entry] : entries_) entry->failedAt.reset();
}

// Keeps what an upstream request brought and wakes whoever waits for it. An answer
// that cannot be served is a failure like any other: an earlier forecast is kept,
// and the provider is left alone for a while.
CacheAnswer ForecastCache::Store(Entry& entry, FetchOutcome outcome) {
    entry.fetching = false;
    CacheAnswer answer;
    std::shared_ptr<const ProviderForecast> brought;
    if (outcome.forecast) {
        outcome.forecast->issued = std::chrono::floor<std::chrono::seconds>(clock_.wallNow());
        brought = std::make_shared<const ProviderForecast>(std::move(*outcome.forecast));
        if (!Usable(brought)) {
            brought.reset();
            outcome.upstream.error = kNotFromStationToday;
        }
    }
    if (brought) {
        entry.forecast = std::move(brought);
        entry.fetchedAt = clock_.now();
        entry.failedAt.reset();
        answer = {Usable(entry.forecast), CacheUse::Miss, {}, false, FreshFor(entry)};
    } else {
        entry.failedAt = clock_.now();
        entry.noData = outcome.noData;
        if (auto usable = Usable(entry.forecast)) answer = {std::move(usable), CacheUse::Stale, {}};
        answer.noData = !answer.forecast && outcome.noData;
    }
    answer.fetched = std::move(outcome.upstream);
    entry.finished = entry.begun;
    entry.lastAnswer = answer;
    fetched_.notify_all();
    return answer;
}

}  // namespace velmaro::service
