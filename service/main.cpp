// velmaro-forecast-service: answers the program's requests with real forecasts from
// Open-Meteo, cached per station, or with generated ones for tests and the offline
// demo. It listens on 127.0.0.1 unless told otherwise, logs one line a request, and
// stops on SIGTERM or SIGINT after finishing the requests in flight.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "build_config.h"
#include "forecast_routes.h"
#include "forecast_source.h"
#include "http_server.h"
#include "log_text.h"
#include "parent_console.h"
#include "service_metrics.h"
#include "service_options.h"
#include "settings/city_list.h"
#include "settings/file_io.h"
#include "settings/program_directory.h"
#include "station_catalogue.h"
#include "stop_request.h"
#include "text/ascii_case.h"
#include "text/field_list.h"
#include "text/utf8.h"
#include "text/white_space.h"
#include "worker_pool.h"

namespace {

using namespace velmaro::service;

// Enough threads that the requests waiting for the provider (15 s at most each) are
// rarely queued; past the queue's length a request is refused at once.
constexpr unsigned kWaitingThreads = 32;
constexpr std::size_t kMostQueuedWaits = 1024;
// How long a stop waits for the requests in flight.
constexpr std::chrono::seconds kStopGrace{5};

// Station code (Windows-1251 bytes) to its name in UTF-8. Throws when the list is
// missing or empty.
StationNames LoadStationNames(const std::filesystem::path& path) {
    const auto list = velmaro::LoadCityList(path);
    if (!list) throw std::runtime_error("cannot read the city list " + velmaro::PathText(path));
    StationNames names;
    velmaro::FieldList fields;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(list->Lines.size()); ++i) {
        const std::string code = velmaro::CodeAt(*list, i, fields);
        if (!code.empty()) names.emplace(code, velmaro::ToUtf8(velmaro::NameAt(*list, i, fields)));
    }
    if (names.empty()) throw std::runtime_error("no stations in " + velmaro::PathText(path));
    return names;
}

// The subscription key from its file or the environment; empty: the free API.
// Throws when the file cannot be read or the key is not one.
std::string ReadApiKey(const std::filesystem::path& file) {
    std::string key;
    if (!file.empty()) {
        const auto bytes = velmaro::ReadBytes(file);
        if (!bytes)
            throw std::runtime_error("cannot read the API key file " + velmaro::PathText(file));
        key = *bytes;
    } else if (const char* variable = std::getenv(kApiKeyVariable)) {
        key = variable;
    }
    key = std::string(velmaro::TrimWhiteSpace(key));
    const bool plain = std::all_of(key.begin(), key.end(), [](char c) {
        return velmaro::IsAsciiLetterOrDigit(c) || c == '-' || c == '_';
    });
    if (!plain)
        throw std::runtime_error("the API key holds characters other than letters and digits");
    return key;
}

std::vector<std::filesystem::path> DataFolders() {
    const std::filesystem::path program = velmaro::ProgramDirectory();
    return {program, (program / velmaro::build::kDataFromProgram).lexically_normal()};
}

}  // namespace

int main(int argc, char** argv) {
    UseParentConsole();
    PrepareForStopRequests();
    const ParsedOptions parsed = ParseServiceOptions({argv + 1, argv + argc}, DataFolders());
    if (parsed.help) {
        std::cout << kServiceUsage << "\n";
        return 0;
    }
    if (parsed.version) {
        std::cout << "velmaro-forecast-service " << velmaro::build::kVersion << "\n";
        return 0;
    }
    if (!parsed.options) {
        std::cerr << "velmaro-forecast-service: " << parsed.error << "\n" << kServiceUsage << "\n";
        return 2;
    }
    const ServiceOptions& options = *parsed.options;

    std::mutex logMutex;
    const auto say = [&logMutex](const std::string& line) {
        const std::lock_guard lock(logMutex);
        std::cout << LogSafe(line) << std::endl;
    };
    ServiceMetrics metrics;
    StationNames names;
    std::unique_ptr<ForecastSource> source;
    std::string upstream = options.upstream;
    try {
        if (!options.cityList.empty()) names = LoadStationNames(options.cityList);
        StationLocations stations = LoadStationLocations(options.stations);
        if (options.provider == Provider::Generated) {
            source = MakeGeneratedSource(std::move(stations));
        } else {
            const std::string key = ReadApiKey(options.apiKeyFile);
            if (!key.empty() && !options.upstreamGiven) upstream = kSubscriptionUpstream;
            source = MakeOpenMeteoSource(std::move(stations),
                                         {upstream, key, std::chrono::minutes(options.cacheMinutes),
                                          options.upstreamPerMinute, options.upstreamPerDay},
                                         metrics, say);
        }
    } catch (const std::exception& error) {
        std::cerr << "velmaro-forecast-service: " << error.what() << "\n";
        return 2;
    }

    // Waits for the provider happen here, never on the server's threads.
    WorkerPool waits(kWaitingThreads, kMostQueuedWaits);
    const ForecastRoutes routes(*source, names, waits, [&] {
        const auto budget = source->BudgetLeft();
        return metrics.Text(budget ? &*budget : nullptr);
    });
    std::atomic<unsigned> sessions{0};
    const auto log = [&](const HttpRequest& request, const HttpResponse& response) {
        metrics.CountRequest(ServiceMetrics::RouteOf(request.path, request.HasParameter("itu")),
                             response.status);
        say(request.method + ' ' + request.target + ' ' + request.version + ' ' +
            std::to_string(response.status) + (response.note.empty() ? "" : " ") + response.note);
    };
    HttpServer server(
        [&](const HttpRequest& request, const HttpServer::Reply& reply) {
            const bool newSession = request.Header("Cookie").empty();
            const unsigned session = newSession ? ++sessions : 0;
            routes.Answer(request, [reply, session](HttpResponse response) {
                if (session != 0)
                    response.headers.emplace_back(
                        "Set-Cookie", "velmaro_session=" + std::to_string(session) + "; Path=/");
                reply(std::move(response));
            });
        },
        log);
    if (const auto failure = server.Listen(options.listen, options.port)) {
        std::cerr << "velmaro-forecast-service: cannot listen on "
                  << AddressAndPort(options.listen, options.port) << ": " << *failure << "\n";
        return 1;
    }
    std::cout << "listening on http://" << AddressAndPort(options.listen, server.Port()) << " ("
              << (options.provider == Provider::Generated ? "generated forecasts"
                                                          : "forecasts from " + upstream)
              << ")" << std::endl;
    WaitForStopRequest();
    server.StopAccepting();
    std::cout << "stopping" << std::endl;
    server.Finish(kStopGrace);
    StopDone();
    return 0;
}
