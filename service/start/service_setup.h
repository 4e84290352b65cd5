#pragma once

#include <memory>
#include <optional>
#include <string>

#include "provider/forecast_source.h"
#include "server/http_server.h"
#include "service_metrics.h"
#include "start/own_endpoint.h"
#include "start/service_log.h"
#include "start/service_options.h"
#include "stations/station_catalogue.h"

namespace velmaro::service {

// The options of the files beside the executable and in the user's config folder,
// then the command line's, the later ones winning. Prints the usage, the version or
// one line on a bad option, and gives nothing then, with the exit status in `status`.
std::optional<ServiceOptions> ReadServiceOptions(int argc, char** argv, int& status);

// Where the forecasts come from, and the stations' names for the week pages.
struct ForecastSupply {
    StationNames names;
    std::unique_ptr<ForecastSource> source;
    std::string description;  // for the log's first line
};

// Throws std::runtime_error naming a file that is missing or bad.
ForecastSupply MakeForecastSupply(const ServiceOptions& options, ServiceMetrics& metrics,
                                  ServiceLog& log);

// The user's own service (options without an address) takes its lock into `own`
// before anything else. Nothing when it has the lock, or is a site's service; else the
// exit status, once one line has said why (0 when a copy of this user's runs already).
std::optional<int> TakeLockIfOwnService(const ServiceOptions& options,
                                        std::optional<OwnEndpoint>& own);

// Listens where the options say: on their address, else as the user's own service.
// Nothing when it listens; else the exit status, once one line has said why.
std::optional<int> Listen(HttpServer& server, const ServiceOptions& options,
                          std::optional<OwnEndpoint>& own);

}  // namespace velmaro::service
