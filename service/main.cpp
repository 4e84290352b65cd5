// velmaro-forecast-service: answers the program's requests with real forecasts from
// Open-Meteo, cached per station, or with generated ones for tests and the offline
// demo. It listens on 127.0.0.1 unless told otherwise and logs one line a request.
#include <atomic>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

#include "forecast_routes.h"
#include "forecast_source.h"
#include "service_options.h"
#include "settings/city_list.h"
#include "settings/file_io.h"
#include "settings/program_directory.h"
#include "station_catalogue.h"
#include "text/field_list.h"
#include "text/utf8.h"

namespace {

using namespace velmaro::service;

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

std::vector<std::filesystem::path> DataFolders() {
    const std::filesystem::path program = velmaro::ProgramDirectory();
    return {program, (program / VELMARO_DATA_FROM_PROGRAM).lexically_normal()};
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = ParseServiceOptions({argv + 1, argv + argc}, DataFolders());
    if (parsed.help) {
        std::cout << kServiceUsage << "\n";
        return 0;
    }
    if (!parsed.options) {
        std::cerr << "velmaro-forecast-service: " << parsed.error << "\n" << kServiceUsage << "\n";
        return 2;
    }
    const ServiceOptions& options = *parsed.options;

    StationNames names;
    std::unique_ptr<ForecastSource> source;
    try {
        if (!options.cityList.empty()) names = LoadStationNames(options.cityList);
        StationLocations stations = LoadStationLocations(options.stations);
        source = options.provider == Provider::Generated
                     ? MakeGeneratedSource(std::move(stations))
                     : MakeOpenMeteoSource(std::move(stations), options.upstream,
                                           std::chrono::minutes(options.cacheMinutes));
    } catch (const std::exception& error) {
        std::cerr << "velmaro-forecast-service: " << error.what() << "\n";
        return 2;
    }

    httplib::Server server;
    // Headers and body go out in separate writes; without this each answer waits
    // for the client's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    std::atomic<unsigned> sessions{0};
    std::mutex logMutex;
    server.set_logger([&](const httplib::Request& request, const httplib::Response& response) {
        const std::string note = TakeRequestNote();
        const std::lock_guard lock(logMutex);
        std::cout << request.method << ' ' << request.target << ' ' << request.version << ' '
                  << response.status << (note.empty() ? "" : " ") << note << std::endl;
    });
    server.set_pre_routing_handler(
        [&](const httplib::Request& request, httplib::Response& response) {
            if (!request.has_header("Cookie"))
                response.set_header("Set-Cookie",
                                    "velmaro_session=" + std::to_string(++sessions) + "; Path=/");
            return httplib::Server::HandlerResponse::Unhandled;
        });
    AddForecastRoutes(server, *source, names);

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.listen);
    } else if (!server.bind_to_port(options.listen, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "velmaro-forecast-service: cannot listen on " << options.listen << ":"
                  << options.port << "\n";
        return 1;
    }
    std::cout << "listening on http://" << options.listen << ":" << port << " ("
              << (options.provider == Provider::Generated ? "generated forecasts"
                                                          : "forecasts from " + options.upstream)
              << ")" << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}
