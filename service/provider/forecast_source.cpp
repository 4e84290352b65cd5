/*
 * Answers forecast requests from one of two sources behind the same interface: one generates
 * stable numbers, the other asks real providers through a cache. In the provider source a request
 * goes to the cache by Ready, which does not wait, or by Forecast, which may wait until a
 * deadline. The cache calls back into Fetch, which tries the providers in order and writes a
 * success to disk; Served then turns the cache's answer into days, origin and a log note. Member
 * order matters there: initialisers read earlier members, and destruction must stop the worker
 * pool first.
 */
#include "provider/forecast_source.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/file_io.h"
#include "provider/forecast_cache.h"
#include "provider/forecast_generator.h"
#include "provider/kept_forecasts.h"
#include "worker_pool.h"

namespace velmaro::service {
namespace {

constexpr int kWeekDays = 7;
// Generated numbers change with the date only; clients may keep them this long.
constexpr std::chrono::seconds kGeneratedFreshFor{30 * 60};

// Needs nothing but the station catalogue, which stays unchanged after construction, so requests
// share no state that needs a lock. BudgetLeft is not overridden and reports nothing.
class GeneratedSource : public ForecastSource {
public:
    explicit GeneratedSource(StationLocations stations) : stations_(std::move(stations)) {}

    bool Knows(const std::string& station) const override { return stations_.contains(station); }

    // Has a value in both branches, unlike the provider source's Ready; Forecast relies on this
    // when it dereferences the result unchecked.
    std::optional<ServedForecast> Ready(const std::string& station) override {
        const auto found = stations_.find(station);
        // No days, but `unavailable` stays false: an unknown station is not a provider failure.
        if (found == stations_.end())
            return ServedForecast{{}, {}, "station=" + station + " unknown"};
        return ServedForecast{
            GenerateDays(station, found->second.latitude, LocalToday(), kWeekDays),
            {{}, std::nullopt, 0, /*generated=*/true},
            "station=" + station + " generated",
            false,
            kGeneratedFreshFor};
    }

    ServedForecast Forecast(const std::string& station,
                            std::chrono::steady_clock::time_point) override {
        return *Ready(station);
    }

private:
    StationLocations stations_;
};

}  // namespace

// The texts are shown to readers and list the changes made to the data, so a change in how a
// provider's answer is converted or rounded needs the same change here.
DataCredit CreditOf(std::string_view provider) {
    if (provider == kMetNorway)
        return {"Данные о погоде: MET Norway (Норвежский метеорологический институт)",
                "https://api.met.no/", "CC BY 4.0", "https://creativecommons.org/licenses/by/4.0/",
                "дни взяты по времени станции из часов прогноза, символы погоды заменены "
                "описаниями, давление приведено от уровня моря к высоте станции и пересчитано "
                "из гПа в мм рт. ст., температура и ветер округлены, давление взято ближе всего "
                "к 03:00 и 15:00 по времени станции."};
    if (provider == kOpenMeteo)
        return {"Данные о погоде: Open-Meteo.com", "https://open-meteo.com/", "CC BY 4.0",
                "https://creativecommons.org/licenses/by/4.0/",
                "давление пересчитано из гПа в мм рт. ст., коды погоды ВМО заменены описаниями, "
                "температура и ветер округлены, давление взято в 03:00 и 15:00 по времени "
                "станции."};
    // An empty or unlisted name gets an empty credit rather than another provider's.
    return {};
}

namespace {

// Each station's forecast from the first provider that has a usable one.
class ProviderSource : public ForecastSource {
public:
    // The parameters are moved from here, so whatever is derived from them has to read the members
    // instead: kept_ gets its names from providers_, and wayOut_ its first stamp from proxies_.
    // The lambdas hold `this`, and the last one uses fetchers_, which is built only after cache_.
    ProviderSource(StationLocations stations,
                   std::vector<std::unique_ptr<ForecastProvider>> providers,
                   std::chrono::minutes cacheLifetime, std::filesystem::path keptFolder,
                   ProxySources proxies, ServiceMetrics& metrics,
                   std::function<void(const std::string&)> say)
        : stations_(std::move(stations)),
          providers_(std::move(providers)),
          metrics_(metrics),
          say_(std::move(say)),
          proxies_(std::move(proxies)),
          kept_(std::move(keptFolder), ProviderNames()),
          cache_(
              cacheLifetime, [this](const std::string& station) { return Fetch(station); },
              ForecastCache::kDefaultCapacity, CacheClock{},
              [this](std::function<void()> work) { return fetchers_.Submit(std::move(work)); }) {
        cache_.RecallWith([this](const std::string& station) { return kept_.Recall(station); });
    }

    // Upstream requests still running end at once, as failures.
    ~ProviderSource() override {
        // This runs before the members are destroyed. The pool's destructor then waits for calls
        // that are already ending, not for slow providers to answer.
        for (const auto& provider : providers_) provider->Cancel();
    }

    bool Knows(const std::string& station) const override { return stations_.contains(station); }

    std::optional<ServedForecast> Ready(const std::string& station) override {
        if (!stations_.contains(station))
            return ServedForecast{{}, {}, "station=" + station + " unknown"};
        const auto answer = cache_.Peek(station);
        // Nothing at hand is not a failure: the empty result sends the caller on to Forecast, and
        // no cache answer is counted for this look.
        if (!answer) return std::nullopt;
        metrics_.CountCacheAnswer(answer->use);
        return Served(station, *answer);
    }

    ServedForecast Forecast(const std::string& station,
                            std::chrono::steady_clock::time_point deadline) override {
        if (!stations_.contains(station))
            return ServedForecast{{}, {}, "station=" + station + " unknown"};
        // A changed way out ends the pause after a failure: a user who corrects the
        // proxy and presses OK gets the provider asked at once.
        if (const std::string stamp = WayOutStamp(proxies_); stamp != WayOut(stamp))
            cache_.ForgetFailures();
        // Get answers from the cache itself when the forecast is fresh.
        const CacheAnswer answer = cache_.Get(station, deadline);
        metrics_.CountCacheAnswer(answer.use);
        return Served(station, answer);
    }

    // The first provider's, whose budget the operator sets.
    std::optional<UpstreamBudget::Left> BudgetLeft() override {
        return providers_.front()->BudgetLeft();
    }

private:
    // Writes the log note piece by piece, so that it also explains an answer without days. A lone
    // provider's failed call adds, for example, " upstream=503 1200ms (status 503)"; text from
    // `waiting` follows in parentheses of its own.
    static ServedForecast Served(const std::string& station, const CacheAnswer& answer) {
        std::string note = "station=" + station + " cache=" + CacheUseName(answer.use);
        if (answer.fetched) {
            note += " upstream=" + std::to_string(answer.fetched->status) + " " +
                    std::to_string(answer.fetched->took.count()) + "ms";
            if (!answer.fetched->via.empty()) note += " via " + answer.fetched->via;
            if (!answer.fetched->error.empty()) note += " (" + answer.fetched->error + ")";
        }
        if (!answer.waiting.empty()) note += " (" + answer.waiting + ")";
        // `unavailable` is the reverse of `noData`: a provider that has nothing for the place is a
        // final answer, while a failed call is an outage.
        if (!answer.forecast) return {{}, {}, note, !answer.noData};
        const ProviderForecast& forecast = *answer.forecast;
        if (!forecast.provider.empty()) note += " provider=" + forecast.provider;
        // The age is left out for a miss, whose forecast has just been fetched. The cast drops the
        // part of a minute: a forecast issued 3599 seconds ago shows as age=59min, with " kept"
        // before it when it came from disk.
        if (answer.use != CacheUse::Miss && forecast.issued)
            note += std::string(forecast.kept ? " kept" : "") + " age=" +
                    std::to_string(std::chrono::duration_cast<std::chrono::minutes>(
                                       std::chrono::system_clock::now() - *forecast.issued)
                                       .count()) +
                    "min";
        // Days count as available even when the latest call failed and an older forecast stands
        // in; the failure then appears in the note alone.
        return {forecast.days,
                {CreditOf(forecast.provider), forecast.issued, forecast.utcOffsetSeconds},
                note,
                false,
                answer.freshFor};
    }

    // Called while the constructor's initialisers still run, so it may touch only providers_,
    // which is set by then.
    std::vector<std::string> ProviderNames() const {
        std::vector<std::string> names;
        for (const auto& provider : providers_) names.emplace_back(provider->Name());
        return names;
    }

    // Keeps `stamp` as the way out's latest and gives the one it replaces.
    std::string WayOut(const std::string& stamp) {
        // Reading the old stamp and storing the new one is one step under the lock. After a change
        // from A to B the first request gets A back and clears the failures; the next one with B
        // gets B back and leaves them alone.
        const std::lock_guard lock(wayOutMutex_);
        return std::exchange(wayOut_, stamp);
    }

    // Each provider in turn until one has the station's forecast; the failures of
    // those before it are told in the log line of the answer.
    FetchOutcome Fetch(const std::string& station) {
        // at() throws for an unknown station. Ready and Forecast both check the catalogue before
        // they touch the cache, so such a name does not get this far.
        const StationLocation& place = stations_.at(station);
        FetchOutcome outcome;
        std::string failures;
        bool noneHasData = true;
        for (const auto& provider : providers_) {
            // Each round overwrites the outcome, so after several failures the status, time and
            // way out in the log are those of the last provider asked.
            outcome = provider->Fetch(station, place);
            if (outcome.forecast) {
                // The name has to be set before Keep: it is written into the file, and a file
                // without a known provider is refused on reading.
                outcome.forecast->provider = std::string(provider->Name());
                metrics_.CountAnswerFrom(provider->Name());
                Keep(station, *outcome.forecast);
                // A success can carry an error text too: it tells the log line which providers
                // were tried before this one.
                if (!failures.empty()) outcome.upstream.error = failures;
                return outcome;
            }
            // Stays true only if every provider said it has no data. One "no forecast for the
            // place" and one timeout give false, and the request is reported as unavailable.
            noneHasData = noneHasData && outcome.noData;
            if (providers_.size() > 1) {
                if (!failures.empty()) failures += "; ";
                failures += std::string(provider->Name()) + ": " + outcome.upstream.error;
            }
        }
        // Two failures read like "open-meteo: over the upstream budget; met-norway: status 503". A
        // single provider's error stays as it is, without a name.
        if (providers_.size() > 1) outcome.upstream.error = failures;
        outcome.noData = noneHasData;
        return outcome;
    }

    // On disk for a restart without the providers; one line when that cannot be.
    void Keep(const std::string& station, ProviderForecast forecast) {
        // Without a folder keeping is switched off, which must not be logged as a failure to keep.
        if (kept_.Folder().empty()) return;
        // `forecast` is a copy, so the time set here goes to disk without changing the answer
        // being served. It is the time of keeping in whole seconds, the unit the file holds.
        forecast.issued =
            std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        // The flag allows one log line per run of failures, and a success arms it again. The
        // exchange lets only one of several workers failing at once write the line.
        if (kept_.Keep(station, forecast)) {
            keepFailed_ = false;
        } else if (!keepFailed_.exchange(true)) {
            say_("cannot keep forecasts in " + PathText(kept_.Folder()) +
                 ": a restart without the provider will have none");
        }
    }

    // At most this many upstream requests at once.
    static constexpr unsigned kUpstreamRequestsAtOnce = 8;

    // Not changed after construction, so requests and workers read it without a lock, and Fetch
    // may hold a reference into it during a call.
    StationLocations stations_;
    // In the order of asking. It must not be empty, because BudgetLeft takes the first one.
    std::vector<std::unique_ptr<ForecastProvider>> providers_;
    ServiceMetrics& metrics_;
    std::function<void(const std::string&)> say_;
    ProxySources proxies_;
    // Guards wayOut_ alone; it is not held while the cache is told to forget its failures.
    std::mutex wayOutMutex_;
    // Starts with the stamp at construction, so the first request does not pass for a change.
    std::string wayOut_ = WayOutStamp(proxies_);
    KeptForecasts kept_;
    std::atomic<bool> keepFailed_{false};
    // Declared after kept_ and the providers, which its callbacks use, and so destroyed before
    // them.
    ForecastCache cache_;
    // Last, so that it stops (and waits for the requests it runs) before the rest goes.
    WorkerPool fetchers_{kUpstreamRequestsAtOnce, ForecastCache::kDefaultCapacity};
};

}  // namespace

std::unique_ptr<ForecastSource> MakeGeneratedSource(StationLocations stations) {
    return std::make_unique<GeneratedSource>(std::move(stations));
}

std::unique_ptr<ForecastSource> MakeProviderSource(
    StationLocations stations, std::vector<std::unique_ptr<ForecastProvider>> providers,
    std::chrono::minutes cacheLifetime, std::filesystem::path keptFolder, ProxySources proxies,
    ServiceMetrics& metrics, std::function<void(const std::string&)> say) {
    return std::make_unique<ProviderSource>(std::move(stations), std::move(providers),
                                            cacheLifetime, std::move(keptFolder),
                                            std::move(proxies), metrics, std::move(say));
}

}  // namespace velmaro::service
