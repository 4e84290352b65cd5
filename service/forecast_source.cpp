/*
 * Supplies forecasts in two ways behind one interface: computed on the spot, or fetched from
 * Open-Meteo through a cache. With the provider, Ready only peeks into the cache, while Forecast
 * may wait there until the deadline. The cache runs Fetch on the fetchers_ pool; Fetch takes a
 * call from the budget, chooses the proxy, asks the provider, has Understood judge the answer and
 * puts a usable forecast on disk. Served then turns the cache's answer into days, credit and a log
 * note. Requests and fetches run on different threads, so the state they change here is atomic or
 * behind a mutex.
 */
#include "forecast_source.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "forecast_cache.h"
#include "forecast_generator.h"
#include "kept_forecasts.h"
#include "open_meteo.h"
#include "platform/file_io.h"
#include "upstream_client.h"
#include "worker_pool.h"

namespace velmaro::service {
namespace {

constexpr int kWeekDays = 7;
// Generated numbers change with the date only; clients may keep them this long.
constexpr std::chrono::seconds kGeneratedFreshFor{30 * 60};

// Has nothing to wait for, so Ready gives a value for unknown stations too. Forecast relies on
// that when it dereferences the result without a check.
class GeneratedSource : public ForecastSource {
public:
    explicit GeneratedSource(StationLocations stations) : stations_(std::move(stations)) {}

    bool Knows(const std::string& station) const override { return stations_.contains(station); }

    std::optional<ServedForecast> Ready(const std::string& station) override {
        const auto found = stations_.find(station);
        if (found == stations_.end())
            return ServedForecast{{}, {}, "station=" + station + " unknown"};
        // The date is read anew on each call, so the week moves on at midnight of this machine's
        // clock, whatever the station's time zone.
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

// The provider's name in the kept files.
constexpr const char* kProviderName = "open-meteo";

// The attribution the provider's licence asks for.
DataCredit OpenMeteoCredit() {
    return {"Данные о погоде: Open-Meteo.com", "https://open-meteo.com/", "CC BY 4.0",
            "https://creativecommons.org/licenses/by/4.0/"};
}

// Members are built in the order of their declaration and destroyed in reverse. The destructor
// first cancels the client, because destroying fetchers_ waits for its running requests, and those
// still use the cache, the client and the kept files.
class OpenMeteoSource : public ForecastSource {
public:
    // The metrics are held by reference and have to outlive the source. The lambdas given to the
    // cache capture this and reach fetchers_, which is built after the cache, so they must not be
    // called before the constructor's body.
    OpenMeteoSource(StationLocations stations, OpenMeteoAccess access, ServiceMetrics& metrics,
                    std::function<void(const std::string&)> say)
        : stations_(std::move(stations)),
          apiKey_(std::move(access.apiKey)),
          metrics_(metrics),
          say_(std::move(say)),
          budget_(access.callsPerMinute, access.callsPerDay),
          proxies_(std::move(access.proxies)),
          client_(std::move(access.upstream), std::move(access.caFile)),
          kept_(std::move(access.keptFolder), kProviderName),
          cache_(
              access.cacheLifetime, [this](const std::string& station) { return Fetch(station); },
              ForecastCache::kDefaultCapacity, CacheClock{},
              [this](std::function<void()> work) { return fetchers_.Submit(std::move(work)); }) {
        cache_.RecallWith([this](const std::string& station) { return kept_.Recall(station); });
    }

    // Upstream requests still running end at once, as failures.
    ~OpenMeteoSource() override { client_.Cancel(); }

    bool Knows(const std::string& station) const override { return stations_.contains(station); }

    std::optional<ServedForecast> Ready(const std::string& station) override {
        // Unknown stations are turned away here and in Forecast, before the cache can ask for
        // them: Fetch looks the station up with at(), which throws for a missing key.
        if (!stations_.contains(station))
            return ServedForecast{{}, {}, "station=" + station + " unknown"};
        const auto answer = cache_.Peek(station);
        if (!answer) return std::nullopt;
        // Counted only when there is an answer; otherwise the caller goes on to Forecast, which
        // counts the request itself.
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

    std::optional<UpstreamBudget::Left> BudgetLeft() override { return budget_.Remaining(); }

private:
    // Builds the log note piece by piece from what the answer carries. A provider call that ended
    // in status 503 after 120 ms adds " upstream=503 120ms", the way it took if there is one, and
    // the error in brackets.
    static ServedForecast Served(const std::string& station, const CacheAnswer& answer) {
        std::string note = "station=" + station + " cache=" + CacheUseName(answer.use);
        if (answer.fetched) {
            note += " upstream=" + std::to_string(answer.fetched->status) + " " +
                    std::to_string(answer.fetched->took.count()) + "ms";
            if (!answer.fetched->via.empty()) note += " via " + answer.fetched->via;
            if (!answer.fetched->error.empty()) note += " (" + answer.fetched->error + ")";
        }
        if (!answer.waiting.empty()) note += " (" + answer.waiting + ")";
        // The age is cut to whole minutes, so 119 seconds show as 1min. A Miss gets none, nor does
        // a forecast without a time of issue.
        if (answer.forecast && answer.use != CacheUse::Miss && answer.forecast->issued)
            note += std::string(answer.forecast->kept ? " kept" : "") + " age=" +
                    std::to_string(std::chrono::duration_cast<std::chrono::minutes>(
                                       std::chrono::system_clock::now() - *answer.forecast->issued)
                                       .count()) +
                    "min";
        if (answer.forecast)
            return {answer.forecast->days,
                    {OpenMeteoCredit(), answer.forecast->issued, answer.forecast->utcOffsetSeconds},
                    note,
                    false,
                    answer.freshFor};
        // The last value is unavailable: false when the provider answered that it has nothing for
        // the place, true after a failure. The routes make an empty 200 payload of the first and a
        // 503 of the second.
        return {{}, {}, note, !answer.noData};
    }

    // Keeps `stamp` as the way out's latest and gives the one it replaces.
    std::string WayOut(const std::string& stamp) {
        // Reading and replacing are one step under the lock, so when several requests notice the
        // same change, one of them sees the old stamp and clears the failures.
        const std::lock_guard lock(wayOutMutex_);
        return std::exchange(wayOut_, stamp);
    }

    // Runs on several pool threads at once, for different stations. Failures come back as an
    // outcome without a forecast and with an error text for the log note.
    FetchOutcome Fetch(const std::string& station) {
        // Taken before the call and not given back afterwards, so calls that fail use up the
        // budget too.
        if (!budget_.Take()) {
            metrics_.CountOverBudget();
            // One line when the budget runs out, not one per refused call.
            if (!overBudget_.exchange(true))
                say_(
                    "upstream budget used up: no provider calls "
                    "until it renews; cached forecasts are served");
            // Status 0 stands for a provider that was not asked. This return also skips
            // CountProviderCall, so refused calls appear only in the over-budget count.
            return {std::nullopt, {0, {}, "over the upstream budget", {}}};
        }
        // A call got through, so the next time the budget runs out it is announced again.
        overBudget_ = false;
        std::string query = OpenMeteoQuery(stations_.at(station));
        if (!apiKey_.empty()) query += "&apikey=" + apiKey_;
        // Chosen by the provider's address alone: a PAC script never sees the key.
        const UpstreamProxy proxy = ChooseProxy(proxies_, client_.Base() + "/");
        const UpstreamAnswer answer = client_.Get(query, proxy);
        FetchOutcome outcome = Understood(answer);
        // Understood sees only the answer and leaves this field empty; the route is known here.
        outcome.upstream.via = proxy.Via(client_.Base());
        // Understood has dropped unusable forecasts by now, so a bad answer does not replace a
        // good file.
        if (outcome.forecast) Keep(station, *outcome.forecast);
        // The first argument says whether the call failed, judged by the forecast and not by the
        // status: a 200 whose body cannot be used counts as a failure.
        metrics_.CountProviderCall(!outcome.forecast, answer.took);
        if (answer.proxyRefusedLogin) metrics_.CountProxyLoginRefused();
        return outcome;
    }

    // On disk for a restart without the provider; one line when that cannot be.
    void Keep(const std::string& station, ProviderForecast forecast) {
        // An empty folder name turns keeping off, without a message.
        if (kept_.Folder().empty()) return;
        // Stamps the copy made for the file; the outcome that Fetch returns to the cache stays as
        // it was.
        forecast.issued =
            std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        if (kept_.Keep(station, forecast)) {
            // A success rearms the message, so a later failure is reported again. During a run of
            // failures, exchange lets only the first thread speak.
            keepFailed_ = false;
        } else if (!keepFailed_.exchange(true)) {
            say_("cannot keep forecasts in " + PathText(kept_.Folder()) +
                 ": a restart without the provider will have none");
        }
    }

    // Sorts an answer into a usable forecast, no forecast for the place, or a failure. The checks
    // go from coarse to fine: status, readable body, enough days, then days that fit the station's
    // present date.
    static FetchOutcome Understood(const UpstreamAnswer& answer) {
        FetchOutcome outcome{std::nullopt, {answer.status, answer.took, answer.error, {}}};
        if (answer.status >= 200 && answer.status <= 299) {
            outcome.forecast = ParseOpenMeteoForecast(answer.body);
            if (!outcome.forecast) {
                outcome.upstream.error = "not the forecast asked for";
            } else if (outcome.forecast->days.size() < kServedDays) {
                outcome.forecast.reset();
                // The one case that sets noData. The other rejected answers leave it unset, and
                // Served reports those as unavailable.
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
            // An error text that the client gave is kept; only an empty one is replaced, so a
            // plain 404 reads "status 404".
            outcome.upstream.error = "status " + std::to_string(answer.status);
        }
        return outcome;
    }

    // At most this many upstream requests at once; the provider is one server.
    static constexpr unsigned kUpstreamRequestsAtOnce = 8;

    // Not changed after construction, so the pool and the request threads read it without a lock.
    StationLocations stations_;
    std::string apiKey_;
    ServiceMetrics& metrics_;
    // Called from the pool's threads, possibly by several at once, so the function passed in has
    // to allow that.
    std::function<void(const std::string&)> say_;
    UpstreamBudget budget_;
    // True from the first refused call until one is allowed again; it holds back repeats of the
    // budget message.
    std::atomic<bool> overBudget_{false};
    ProxySources proxies_;
    std::mutex wayOutMutex_;
    // Needs proxies_ to be built first, hence its place below it. Starting from the current stamp
    // keeps the first request from being taken for a change of proxy.
    std::string wayOut_ = WayOutStamp(proxies_);
    UpstreamClient client_;
    KeptForecasts kept_;
    std::atomic<bool> keepFailed_{false};
    // Declared after kept_ and client_, which its callbacks use, so that it is destroyed before
    // them.
    ForecastCache cache_;
    // Last, so that it stops (and waits for the requests it runs) before the rest goes.
    WorkerPool fetchers_{kUpstreamRequestsAtOnce, ForecastCache::kDefaultCapacity};
};

}  // namespace

std::unique_ptr<ForecastSource> MakeGeneratedSource(StationLocations stations) {
    return std::make_unique<GeneratedSource>(std::move(stations));
}

// Keeps a reference to the metrics, which the caller must hold longer than the source; the other
// arguments are moved in.
std::unique_ptr<ForecastSource> MakeOpenMeteoSource(StationLocations stations,
                                                    OpenMeteoAccess access, ServiceMetrics& metrics,
                                                    std::function<void(const std::string&)> say) {
    return std::make_unique<OpenMeteoSource>(std::move(stations), std::move(access), metrics,
                                             std::move(say));
}

}  // namespace velmaro::service
