#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forecast_day.h"
#include "forecast_formats.h"
#include "station_catalogue.h"

namespace velmaro::service {

// A station's forecast as one request gets it.
struct ServedForecast {
    std::vector<ForecastDay> days;  // empty: nothing usable, never invented numbers
    DataCredit credit;
    std::string note;  // how it was found, for the request's log line; nothing secret
    // No days because the provider could not be reached or answered badly, rather
    // than because it has no forecast for the station.
    bool unavailable = false;
};

class ForecastSource {
public:
    virtual ~ForecastSource() = default;
    // Whether the station is served at all: the catalogue gives its position.
    virtual bool Knows(const std::string& station) const = 0;
    // The answer when it is at hand without waiting for the provider: an unknown
    // station, a fresh cached forecast, a generated one.
    virtual std::optional<ServedForecast> Ready(const std::string& station) = 0;
    // The answer, waiting for the provider until `deadline` at the latest. Stations
    // the source does not know get no forecast.
    virtual ServedForecast Forecast(const std::string& station,
                                    std::chrono::steady_clock::time_point deadline) = 0;
};

// Generated numbers for every station of the catalogue: tests and the offline demo.
std::unique_ptr<ForecastSource> MakeGeneratedSource(StationLocations stations);

// Real forecasts from Open-Meteo at `upstream`, cached per station.
std::unique_ptr<ForecastSource> MakeOpenMeteoSource(StationLocations stations, std::string upstream,
                                                    std::chrono::minutes cacheLifetime);

}  // namespace velmaro::service
