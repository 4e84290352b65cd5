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
#include <optional>
#include <string>
#include <vector>

#include "build_config.h"
#include "forecast_routes.h"
#include "forecast_source.h"
#include "http_server.h"
#include "log_text.h"
#include "own_endpoint.h"
#include "own_service/own_service_folder.h"
#include "own_service/service_record.h"
#include "parent_console.h"
#include "platform/file_io.h"
#include "platform/file_locations.h"
#include "platform/program_directory.h"
#include "protocol/requests.h"
#include "proxy_choice.h"
#include "routes.h"
#include "service_metrics.h"
#include "service_options.h"
#include "stations/city_list.h"
#include "stations/station_catalogue.h"
#include "stop_request.h"
#include "system_proxy.h"
#include "text/ascii_case.h"
#include "text/field_list.h"
#include "text/utf8.h"
#include "text/white_space.h"
#include "upstream_proxy.h"
#include "worker_pool.h"

namespace {

using namespace velmaro::service;

// Enough threads that the requests waiting for the provider (15 s at most each) are
// rarely queued; past the queue's length a request is refused at once.
constexpr unsigned kWaitingThreads = 32;
constexpr std::size_t kMostQueuedWaits = 1024;
// How long a stop waits for the requests in flight.
constexpr std::chrono::seconds kStopGrace{5};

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

// What the log line of an answer says before its status when it was not sent.
std::string UnsentPrefix(HttpServer::Delivery delivery) {
    switch (delivery) {
        case HttpServer::Delivery::Sent:
            return {};
        case HttpServer::Delivery::ClientLeft:
            return "not sent, the client left: ";
        case HttpServer::Delivery::IdleTooLong:
            return "not sent, the connection was idle too long: ";
        case HttpServer::Delivery::Stopped:
            return "not sent, the service stopped: ";
    }
    return {};
}

std::vector<std::filesystem::path> DataFolders() {
    const std::filesystem::path program = velmaro::ProgramDirectory();
    return {program, (program / velmaro::build::kDataFromProgram).lexically_normal()};
}

// The options of the files beside the executable and in the user's config folder,
// then the command line's, so that the later ones win; the files read are added to
// `from`. Throws with the file's name and line when a file is not one of options.
std::vector<std::string> AllArguments(int argc, char** argv, std::string& from) {
    std::vector<std::string> arguments;
    for (const std::filesystem::path& folder :
         {velmaro::ProgramDirectory(), velmaro::OwnServiceConfigFolder()}) {
        if (folder.empty()) continue;
        const auto text = velmaro::ReadBytes(folder / kOptionsFileName);
        if (!text) continue;
        const OptionsFile file = ReadOptionsFile(*text);
        if (!file.arguments)
            throw std::runtime_error(velmaro::PathText(folder / kOptionsFileName) + ": " +
                                     file.error);
        arguments.insert(arguments.end(), file.arguments->begin(), file.arguments->end());
        from += velmaro::PathText(folder / kOptionsFileName) + " and ";
    }
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    return arguments;
}

// Where provider calls find their proxy. The user's own service reads the user's
// VIdorod.ini, where the program keeps it; an operator's password comes from a file.
ProxySources ProxySourcesFor(const ServiceOptions& options) {
    ProxySources sources;
    sources.system = SystemProxyFor;
    if (!options.settings.empty()) {
        sources.settings = options.settings;
        sources.settingsDefaults = options.settingsDefaults;
    } else if (!options.addressGiven) {
        const velmaro::SettingsLocation location = velmaro::SettingsFileLocation();
        sources.settings = location.file;
        sources.settingsDefaults = location.defaults;
    }
    if (!options.proxy.empty()) {
        std::string password;
        if (!options.proxyPasswordFile.empty()) {
            const auto bytes = velmaro::ReadBytes(options.proxyPasswordFile);
            if (!bytes)
                throw std::runtime_error("cannot read the proxy password file " +
                                         velmaro::PathText(options.proxyPasswordFile));
            password = *bytes;
            while (password.ends_with('\n') || password.ends_with('\r')) password.pop_back();
        }
        sources.operatorProxy = ProxyFromUrl(options.proxy, password);
    }
    return sources;
}

}  // namespace

int main(int argc, char** argv) {
    UseParentConsole();
    PrepareForStopRequests();
    std::vector<std::string> arguments;
    std::string from;
    try {
        arguments = AllArguments(argc, argv, from);
    } catch (const std::exception& error) {
        std::cerr << "velmaro-forecast-service: " << error.what() << "\n";
        return 2;
    }
    const ParsedOptions parsed = ParseServiceOptions(arguments, DataFolders());
    if (parsed.help) {
        std::cout << kServiceUsage << "\n";
        return 0;
    }
    if (parsed.version) {
        std::cout << "velmaro-forecast-service " << velmaro::build::kVersion << "\n";
        return 0;
    }
    if (!parsed.options) {
        std::cerr << "velmaro-forecast-service: " << parsed.error
                  << (from.empty() ? "" : " (options from " + from + "the command line)") << "\n"
                  << kServiceUsage << "\n";
        return 2;
    }
    const ServiceOptions& options = *parsed.options;

    std::mutex logMutex;
    const auto say = [&logMutex](const std::string& line) {
        const std::lock_guard lock(logMutex);
        std::cout << LogSafe(line) << std::endl;
    };
    ServiceMetrics metrics;
    velmaro::StationNames names;
    std::unique_ptr<ForecastSource> source;
    std::string upstream = options.upstream;
    try {
        if (!options.cityList.empty()) names = velmaro::LoadStationNames(options.cityList);
        velmaro::StationLocations stations = velmaro::LoadStationLocations(options.stations);
        if (options.provider == Provider::Generated) {
            source = MakeGeneratedSource(std::move(stations));
        } else {
            const std::string key = ReadApiKey(options.apiKeyFile);
            if (!key.empty() && !options.upstreamGiven) upstream = kSubscriptionUpstream;
            source = MakeOpenMeteoSource(std::move(stations),
                                         {upstream, key, std::chrono::minutes(options.cacheMinutes),
                                          options.upstreamPerMinute, options.upstreamPerDay,
                                          ProxySourcesFor(options), options.caFile},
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
    const auto log = [&](const HttpRequest& request, const HttpResponse& response,
                         HttpServer::Delivery delivery) {
        const auto route = RouteName(RouteOf(request));
        if (delivery == HttpServer::Delivery::Sent)
            metrics.CountRequest(route, response.status);
        else
            metrics.CountUnsent(route);
        say(request.method + ' ' + request.target + ' ' + request.version + ' ' +
            UnsentPrefix(delivery) + std::to_string(response.status) +
            (response.note.empty() ? "" : " ") + response.note);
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
    // Without an address it is the user's own service, on a port of its own.
    std::optional<OwnEndpoint> own;
    if (options.addressGiven) {
        if (const auto failure = server.Listen(options.listen, options.port)) {
            std::cerr << "velmaro-forecast-service: cannot listen on "
                      << AddressAndPort(options.listen, options.port) << ": " << *failure << "\n";
            return 1;
        }
    } else {
        try {
            own = ListenAsOwnService(server);
        } catch (const velmaro::OwnServiceFolderError& error) {
            std::cerr << "velmaro-forecast-service: " << error.what() << "\n";
            return 1;
        }
        if (!own->lock) {
            std::cout << "this user's forecast service runs already"
                      << (own->runningPort ? " on port " + std::to_string(*own->runningPort) : "")
                      << std::endl;
            return 0;
        }
        if (own->failure) {
            std::cerr << "velmaro-forecast-service: cannot listen on 127.0.0.1: " << *own->failure
                      << "\n";
            return 1;
        }
    }
    std::cout << "listening on http://" << AddressAndPort(options.listen, server.Port()) << " ("
              << (options.provider == Provider::Generated ? "generated forecasts"
                                                          : "forecasts from " + upstream)
              << (own ? ", this user's own service" : "") << ")" << std::endl;
    WaitForStopRequest();
    server.StopAccepting();
    if (own) velmaro::ForgetServicePort(own->folder, server.Port());
    std::cout << "stopping" << std::endl;
    server.Finish(kStopGrace);
    StopDone();
    return 0;
}
