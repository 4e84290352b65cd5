// The forecast service's request handling: any bytes sent to it over a connection
// leave it answering a proper request afterwards, with the payload the program reads.
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include "forecast_routes.h"
#include "forecast_source.h"
#include "fuzz_support.h"
#include "http_server.h"
#include "worker_pool.h"

namespace {

struct Service {
    Service()
        : source(MakeSource()),
          routes(*source, names, waits),
          server([this](const auto& request, const auto& reply) { routes.Answer(request, reply); },
                 [](const auto&, const auto&) {}) {
        names["27612"] = "Москва";
        FUZZ_CHECK(!server.Listen("127.0.0.1", 0));
        port = server.Port();
    }

    static std::unique_ptr<velmaro::service::ForecastSource> MakeSource() {
        velmaro::service::StationLocations stations;
        stations["27612"] = {55.83, 37.62, 156};
        return velmaro::service::MakeGeneratedSource(stations);
    }

    std::unique_ptr<velmaro::service::ForecastSource> source;
    velmaro::service::StationNames names;
    velmaro::service::WorkerPool waits{2, 16};
    velmaro::service::ForecastRoutes routes;
    velmaro::service::HttpServer server;
    int port = 0;
};

Service& TheService() {
    static Service service;
    return service;
}

void SendRaw(int port, std::string_view bytes) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        (void)!write(fd, bytes.data(), bytes.size());
        shutdown(fd, SHUT_WR);
        char answer[4096];
        while (read(fd, answer, sizeof answer) > 0) {
        }
    }
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Service& service = TheService();
    SendRaw(service.port, Bytes(data, size));
    static unsigned runs = 0;
    if (++runs % 64 == 0) {
        httplib::Client client("127.0.0.1", service.port);
        const auto result = client.Get("/rppr.php?s=27612");
        FUZZ_CHECK(result && result->status == 200 && !result->body.empty());
    }
    return 0;
}
