#include "forecast_source.h"

#include "forecast_cache.h"
#include "forecast_generator.h"
#include "open_meteo.h"
#include "upstream_client.h"

namespace velmaro::service {
namespace {

constexpr int kWeekDays = 7;

class GeneratedSource : public ForecastSource {
public:
    explicit GeneratedSource(StationLocations stations) : stations_(std::move(stations)) {}

    bool Knows(const std::string& station) const override { return stations_.contains(station); }

    ServedForecast Forecast(const std::string& station) override {
        const auto found = stations_.find(station);
        if (found == stations_.end()) return {{}, {}, "station=" + station + " unknown"};
        return {GenerateDays(station, found->second.latitude, LocalToday(), kWeekDays),
                {},
                "station=" + station + " generated"};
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
          cache_(lifetime, [this](const std::string& station) { return Fetch(station); }) {}

    bool Knows(const std::string& station) const override { return stations_.contains(station); }

    ServedForecast Forecast(const std::string& station) override {
        if (!stations_.contains(station)) return {{}, {}, "station=" + station + " unknown"};
        const CacheAnswer answer = cache_.Get(station);
        std::string note = "station=" + station + " cache=" + CacheUseName(answer.use);
        if (answer.fetched) {
            note += " upstream=" + std::to_string(answer.fetched->status) + " " +
                    std::to_string(answer.fetched->took.count()) + "ms";
            if (!answer.fetched->error.empty()) note += " (" + answer.fetched->error + ")";
        }
        if (!answer.forecast) return {{}, {}, note};
        return {answer.forecast->days, OpenMeteoCredit(), note};
    }

private:
    FetchOutcome Fetch(const std::string& station) {
        const UpstreamAnswer answer = client_.Get(OpenMeteoQuery(stations_.at(station)));
        FetchOutcome outcome{std::nullopt, {answer.status, answer.took, answer.error}};
        if (answer.status >= 200 && answer.status <= 299) {
            outcome.forecast = ParseOpenMeteoForecast(answer.body);
            if (!outcome.forecast) outcome.upstream.error = "not the forecast asked for";
        } else if (outcome.upstream.error.empty()) {
            outcome.upstream.error = "status " + std::to_string(answer.status);
        }
        return outcome;
    }

    StationLocations stations_;
    UpstreamClient client_;
    ForecastCache cache_;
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
