// The forecast service's request handling: any bytes sent to it over a connection
// leave it answering a proper request afterwards, with the payload the program reads,
// and it never logs as given an answer that the client did not get.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <httplib.h>

#include "answers/forecast_routes.h"
#include "fuzz_support.h"
#include "provider/forecast_source.h"
#include "raw_connection.h"
#include "server/http_server.h"
#include "worker_pool.h"

namespace {

struct Service {
    Service()
        : source(MakeSource()),
          routes(*source, names, waits),
          server([this](const auto& request, const auto& reply) { routes.Answer(request, reply); },
                 [this](const auto&, const auto&, auto delivery) {
                     if (delivery == velmaro::service::HttpServer::Delivery::Sent) ++sent;
                 }) {
        names["27612"] = "Москва";
        FUZZ_CHECK(!server.Listen("127.0.0.1", 0));
        port = server.Port();
    }

    static std::unique_ptr<velmaro::service::ForecastSource> MakeSource() {
        velmaro::StationLocations stations;
        stations["27612"] = {55.83, 37.62, 156, 180};
        return velmaro::service::MakeGeneratedSource(stations);
    }

    std::unique_ptr<velmaro::service::ForecastSource> source;
    velmaro::StationNames names;
    velmaro::service::WorkerPool waits{2, 16};
    velmaro::service::ForecastRoutes routes;
    velmaro::service::HttpServer server;
    int port = 0;
    std::atomic<int> sent{0};  // answers logged as given
};

Service& TheService() {
    static Service service;
    return service;
}

// Final answers in what came back: status lines, the interim "100 Continue" not counted.
int FinalAnswers(const std::string& received) {
    int answers = 0;
    for (std::size_t at = received.find("HTTP/1.1 "); at != std::string::npos;
         at = received.find("HTTP/1.1 ", at + 1))
        if (received.compare(at + 9, 3, "100") != 0) ++answers;
    return answers;
}

// Sends the bytes, closes the sending side and reads until the service closes; what
// came back.
std::string SendRaw(int port, std::string_view bytes) {
    std::string received;
    Connection connection(port);
    FUZZ_CHECK(connection.Connected());
    connection.Send(bytes);
    connection.HalfClose();
    while (connection.ReceiveSome(received, std::chrono::seconds(60))) {
    }
    return received;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Service& service = TheService();
    const int sentBefore = service.sent;
    const std::string received = SendRaw(service.port, Bytes(data, size));
    // Logged as given once all of it went out, before the connection closes; a body of
    // a status line may look like one.
    FUZZ_CHECK(service.sent - sentBefore <= FinalAnswers(received));
    static unsigned runs = 0;
    if (++runs % 64 == 0) {
        const int checkBefore = service.sent;
        httplib::Client client("127.0.0.1", service.port);
        const auto result = client.Get("/rppr.php?s=27612");
        FUZZ_CHECK(result && result->status == 200 && !result->body.empty());
        // On a connection kept open, the log may come just after the client has read
        // the answer: it must come before the next input is counted.
        for (int waited = 0; service.sent == checkBefore && waited < 5000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        FUZZ_CHECK(service.sent == checkBefore + 1);
    }
    return 0;
}
