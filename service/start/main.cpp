// velmaro-forecast-service: answers the program's requests with real forecasts from
// Open-Meteo, cached per station, or with generated ones for tests and the offline
// demo. It listens on 127.0.0.1 unless told otherwise, logs one line a request, and
// stops on SIGTERM or SIGINT after finishing the requests in flight.
#include <iostream>
#include <optional>

#include "answers/forecast_routes.h"
#include "own_service/service_contract.h"
#include "own_service/service_record.h"
#include "server/parent_console.h"
#include "server/session_cookies.h"
#include "server/stop_request.h"
#include "start/service_setup.h"
#include "worker_pool.h"

using namespace velmaro::service;

// Enough threads that the requests waiting for the provider (15 s at most each) are
// rarely queued; past the queue's length a request is refused at once.
constexpr unsigned kWaitingThreads = 32;
constexpr std::size_t kMostQueuedWaits = 1024;
// How long a stop waits for the requests in flight.
constexpr std::chrono::seconds kStopGrace{5};

int main(int argc, char** argv) {
    UseParentConsole();
    PrepareForStopRequests();
    int status = 0;
    const std::optional<ServiceOptions> options = ReadServiceOptions(argc, argv, status);
    if (!options) return status;
    std::optional<OwnEndpoint> own;
    if (const auto done = TakeLockIfOwnService(*options, own)) return *done;
    ServiceLog log;
    ServiceMetrics metrics;
    ForecastSupply supply;
    try {
        supply = MakeForecastSupply(*options, metrics, log);
    } catch (const std::exception& error) {
        std::cerr << velmaro::kServiceErrorPrefix << error.what() << "\n";
        return 2;
    }
    // Waits for the provider happen here, never on the server's threads.
    WorkerPool waits(kWaitingThreads, kMostQueuedWaits);
    const ForecastRoutes routes(*supply.source, supply.names, waits, [&] {
        const auto budget = supply.source->BudgetLeft();
        return metrics.Text(budget ? &*budget : nullptr);
    });
    SessionCookies sessions(
        [&routes](const auto& request, const auto& reply) { routes.Answer(request, reply); });
    HttpServer::Handler answer = [&sessions](const auto& request, const auto& reply) {
        sessions.Answer(request, reply);
    };
    // The user's own service answers to its loopback names alone; a site's, behind its
    // front, to whatever name the site has.
    if (!options->addressGiven) answer = ForOwnServiceNamesOnly(std::move(answer));
    HttpServer server(std::move(answer), log.RequestLogger(metrics));
    if (const auto failed = Listen(server, *options, own)) return *failed;
    // Through the log, as the server's threads may be logging requests already.
    log.Say("listening on http://" + AddressAndPort(options->listen, server.Port()) + " (" +
            supply.description + (own ? ", this user's own service" : "") + ")");
    WaitForStopRequest();
    server.StopAccepting();
    if (own) velmaro::ForgetServicePort(own->folder, server.Port());
    log.Say("stopping");
    server.Finish(kStopGrace);
    StopDone();
    return 0;
}
