// velmaro-forecast-service: the project's own forecast service on 127.0.0.1. It
// answers the requests the program makes, with generated but plausible forecasts for
// every station of a city list, and logs each request line to standard output.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "forecast_generator.h"
#include "settings/city_list.h"
#include "text/field_list.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace {

using velmaro::service::GenerateDays;

struct Options {
    int port = 8765;
    std::string cityList;
};

std::optional<Options> ParseOptions(int argc, char** argv, const std::string& defaultList) {
    Options options;
    options.cityList = defaultList;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--port" && i + 1 < argc) {
            options.port = std::atoi(argv[++i]);
        } else if (argument == "--city-list" && i + 1 < argc) {
            options.cityList = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// Station code (Windows-1251 bytes) to its name in UTF-8, for the stations served.
std::map<std::string, std::string> LoadStations(const std::string& path) {
    std::map<std::string, std::string> stations;
    const auto list = velmaro::LoadCityList(path);
    if (!list) return stations;
    velmaro::FieldList fields;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(list->Lines.size()); ++i) {
        const std::string code = velmaro::CodeAt(*list, i, fields);
        if (!code.empty())
            stations.emplace(code, velmaro::ToUtf8(velmaro::NameAt(*list, i, fields)));
    }
    return stations;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string defaultList = (velmaro::CityListFilePath()).string();
    const auto options = ParseOptions(argc, argv, defaultList);
    if (!options) {
        std::cerr << "usage: velmaro-forecast-service [--port N] [--city-list FILE]\n";
        return 2;
    }
    const auto stations = LoadStations(options->cityList);
    if (stations.empty()) {
        std::cerr << "no stations in " << options->cityList << "\n";
        return 1;
    }
    const std::string officialStation = "27612";

    httplib::Server server;
    // Headers and body go out in separate writes; without this each answer waits
    // for the client's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    std::atomic<unsigned> sessions{0};
    std::mutex logMutex;
    server.set_logger([&](const httplib::Request& request, const httplib::Response& response) {
        const std::lock_guard lock(logMutex);
        std::cout << request.method << ' ' << request.target << ' ' << request.version << ' '
                  << response.status << std::endl;
    });
    server.set_pre_routing_handler([&](const httplib::Request& request, httplib::Response& response) {
        if (!request.has_header("Cookie"))
            response.set_header("Set-Cookie", "velmaro_session=" + std::to_string(++sessions) + "; Path=/");
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // The query "itu&s=CODE" asks for the week page tail instead of the payload.
    server.Get("/rppr.php", [&](const httplib::Request& request, httplib::Response& response) {
        const std::string code = request.get_param_value("s");
        const auto station = stations.find(code);
        if (request.has_param("itu")) {
            response.set_content(station != stations.end() ? code : "", "text/plain");
            return;
        }
        if (station == stations.end()) {
            response.set_content(velmaro::service::ForecastPayload({}), "text/plain");
            return;
        }
        response.set_content(velmaro::service::ForecastPayload(GenerateDays(code, velmaro::service::LocalToday(), 3)),
                             "text/plain");
    });
    server.Get("/rpprof.php", [&](const httplib::Request& request, httplib::Response& response) {
        if (request.get_param_value("s") != officialStation) {
            response.set_content("", "text/plain; charset=windows-1251");
            return;
        }
        response.set_content(velmaro::service::OfficialText(GenerateDays(officialStation, velmaro::service::LocalToday(), 3)),
                             "text/plain; charset=windows-1251");
    });
    server.Get("/forecasts", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(velmaro::service::WeekPage("Москва", GenerateDays(officialStation, velmaro::service::LocalToday(), 7)),
                             "text/html; charset=utf-8");
    });
    server.Get(R"(/forecasts5000/(.*))", [&](const httplib::Request& request, httplib::Response& response) {
        const std::string code = request.matches[1];
        const auto station = stations.find(code);
        if (station == stations.end()) {
            response.status = 404;
            response.set_content("<!DOCTYPE html><html lang=\"ru\"><meta charset=\"utf-8\">"
                                 "<p>Станция не найдена.</p></html>",
                                 "text/html; charset=utf-8");
            return;
        }
        response.set_content(velmaro::service::WeekPage(station->second, GenerateDays(code, velmaro::service::LocalToday(), 7)),
                             "text/html; charset=utf-8");
    });

    int port = options->port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "cannot listen on 127.0.0.1:" << options->port << "\n";
        return 1;
    }
    std::cout << "listening on http://127.0.0.1:" << port << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}
