#include "forecast_source.h"

#include "forecast_cache.h"
#include "forecast_generator.h"
#include "open_meteo.h"
#include "upstream_client.h"
#include "worker_pool.h"

namespace velmaro::service {
namespace {

constexpr int kWeekDays = 7;

class GeneratedSource : public ForecastSource {
public:
    explicit GeneratedSource(StationLocations stations) : stations_(std::move(stations)) {}

    bool Knows(const std::string& station) const override { return stations_.contains(station); }

    std::optional<ServedForecast> Ready(const std::string& station) override {
        const auto found = stations_.find(station);
        if (found == stations_.end())
            return ServedForecast{{}, {}, "station=" + station + " unknown"};
        return ServedForecast{
            GenerateDays(station, found->second.latitude, LocalToday(), kWeekDays),
            {},
            "station=" + station + " generated"};
    }

    ServedForecast Forecast(const std::string& station,
                            std::chrono::steady_clock::time_point) override {
        return *Ready(station);
    }

private:
    StationLocations stations_;
};

// The attribution the provider's licence asks for.
DataCredit OpenMeteoCredit() {
    return {"Weather data by Open-Meteo.com", "https://open-meteo.com/", "CC BY 4.0",
            "https://creativecommons.org/licenses/by/4.0/"};
}

class OpenMeteoSource : public ForecastSource {
public:
    OpenMeteoSource(StationLocations stations, std::string upstream, std::chrono::minutes lifetime)
        : stations_(std::move(stations)),
          client_(std::move(upstream)),
          cache_(
              lifetime, [this](const std::string& station) { return Fetch(station); },
              ForecastCache::kDefaultCapacity, CacheClock{},
              [this](std::function<void()> work) { return fetchers_.Submit(std::move(work)); }) {}

    // Upstream requests still running end at once, as failures.
    ~OpenMeteoSource() override { client_.Cancel(); }

    bool Knows(const std::string& station) const override { return stations_.contains(station); }

    std::optional<ServedForecast> Ready(const std::string& station) override {
        if (!stations_.contains(station))
            return ServedForecast{{}, {}, "station=" + station + " unknown"};
        const auto answer = cache_.Peek(station);
        if (!answer) return std::nullopt;
        return Served(station, *answer);
    }

    ServedForecast Forecast(const std::string& station,
                            std::chrono::steady_clock::time_point deadline) override {
        if (auto ready = Ready(station)) return std::move(*ready);
        return Served(station, cache_.Get(station, deadline));
    }

private:
    static ServedForecast Served(const std::string& station, const CacheAnswer& answer) {
        std::string note = "station=" + station + " cache=" + CacheUseName(answer.use);
        if (answer.fetched) {
            note += " upstream=" + std::to_string(answer.fetched->status) + " " +
                    std::to_string(answer.fetched->took.count()) + "ms";
            if (!answer.fetched->error.empty()) note += " (" + answer.fetched->error + ")";
        }
        if (answer.forecast) return {answer.forecast->days, OpenMeteoCredit(), note};
        return {{}, {}, note, !answer.noData};
    }

    FetchOutcome Fetch(const std::string& station) {
        const UpstreamAnswer answer = client_.Get(OpenMeteoQuery(stations_.at(station)));
        FetchOutcome outcome{std::nullopt, {answer.status, answer.took, answer.error}};
        if (answer.status >= 200 && answer.status <= 299) {
            outcome.forecast = ParseOpenMeteoForecast(answer.body);
            if (!outcome.forecast) {
                outcome.upstream.error = "not the forecast asked for";
            } else if (outcome.forecast->days.size() < kServedDays) {
                outcome.forecast.reset();
                outcome.noData = true;
                outcome.upstream.error = "no forecast for the place";
            }
        } else if (outcome.upstream.error.empty()) {
            outcome.upstream.error = "status " + std::to_string(answer.status);
        }
        return outcome;
    }

    // At most this many upstream requests at once; the provider is one server.
    static constexpr unsigned kUpstreamRequestsAtOnce = 8;

    StationLocations stations_;
    UpstreamClient client_;
    ForecastCache cache_;
    // Last, so that it stops (and waits for the requests it runs) before the rest goes.
    WorkerPool fetchers_{kUpstreamRequestsAtOnce, ForecastCache::kDefaultCapacity};
};

}  // namespace

std::unique_ptr<ForecastSource> MakeGeneratedSource(StationLocations stations) {
    return std::make_unique<GeneratedSource>(std::move(stations));
}

std::unique_ptr<ForecastSource> MakeOpenMeteoSource(StationLocations stations, std::string upstream,
                                                    std::chrono::minutes cacheLifetime) {
    return std::make_unique<OpenMeteoSource>(std::move(stations), std::move(upstream),
                                             cacheLifetime);
}

}  // namespace velmaro::service
