// The forecast service as a client meets it over a real TCP connection on 127.0.0.1:
// the input is a script of requests (forecasts, health, unknown paths, Expect:
// 100-continue, bodies within and over the size limit, chunked bodies, header
// blocks at the limit), sent pipelined or one by one, the sending side closed at the
// end or not. The service asks a stand-in provider on 127.0.0.1 that counts its
// calls. Properties:
// - every request is answered, in order, with the status it must get; the answers
//   end only at a refusal that closes the connection or, after a half-close, at a
//   request that waited for the provider;
// - the size limit is the documented one: request line, headers and body together
//   up to 64 KiB are answered, one byte more is refused with 413;
// - the log reports as given exactly the answers that arrived;
// - one provider call per station and cache period, however it was asked.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "answers/forecast_routes.h"
#include "forecast_day.h"
#include "fuzz_support.h"
#include "platform/file_io.h"
#include "provider/forecast_source.h"
#include "raw_connection.h"
#include "server/http_server.h"
#include "service_metrics.h"
#include "worker_pool.h"

namespace {

using namespace std::chrono;
using velmaro::service::HttpServer;

constexpr std::size_t kLimit = 64 * 1024;
constexpr minutes kCacheLifetime{30};
const std::vector<std::string> kStations = {"27612", "26063", "28698", "34560"};

// The recorded provider answer with its seven days moved to the station's today
// (three hours east of UTC).
std::string AnswerFromToday() {
    std::string json = velmaro::ReadBytes(VELMARO_FIXTURE).value();
    const sys_days recorded{year{2026} / December / 17};
    const sys_days today{floor<days>(system_clock::now() + hours(3))};
    for (int pass = 0; pass < 2; ++pass)
        for (int d = 0; d < 7; ++d) {
            const std::string mark = "@" + std::to_string(d) + "@";
            const std::string from =
                pass == 0 ? velmaro::service::IsoDate(year_month_day{recorded + days{d}}) : mark;
            const std::string to =
                pass == 0 ? mark : velmaro::service::IsoDate(year_month_day{today + days{d}});
            for (std::size_t at; (at = json.find(from)) != std::string::npos;)
                json.replace(at, from.size(), to);
        }
    return json;
}

// The provider's calls by the latitude asked for.
struct Provider {
    Provider() {
        server.Get("/v1/forecast",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       {
                           const std::lock_guard lock(mutex);
                           ++calls[request.get_param_value("latitude")];
                       }
                       response.set_content(answer, "application/json");
                   });
        port = server.bind_to_any_port("127.0.0.1");
        FUZZ_CHECK(port > 0);
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~Provider() {
        server.stop();
        thread.join();
    }

    std::string answer = AnswerFromToday();
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::map<std::string, int> calls;
};

// What the log said of each request, by its target.
struct Log {
    void Add(const std::string& target, HttpServer::Delivery delivery) {
        const std::lock_guard lock(mutex);
        FUZZ_CHECK(said.emplace(target, delivery).second);  // once for each request
        changed.notify_all();
    }
    // What the log said of `target`, waiting for it up to `limit`.
    std::optional<HttpServer::Delivery> Of(const std::string& target, milliseconds limit) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, limit, [&] { return said.count(target) != 0; });
        const auto found = said.find(target);
        return found == said.end() ? std::nullopt : std::optional(found->second);
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, HttpServer::Delivery> said;
};

struct Service {
    Service() {
        velmaro::StationLocations stations;
        for (std::size_t i = 0; i < kStations.size(); ++i)
            stations[kStations[i]] = {50.0 + double(i), 30.0, 100, 180};
        velmaro::service::ProviderAccess access;
        access.upstream = "http://127.0.0.1:" + std::to_string(provider.port);
        access.proxies.system = [](const std::string&) {
            velmaro::service::UpstreamProxy direct;
            direct.kind = velmaro::service::UpstreamProxy::Kind::Direct;
            return direct;
        };
        std::vector<std::unique_ptr<velmaro::service::ForecastProvider>> providers;
        providers.push_back(
            velmaro::service::MakeOpenMeteoProvider(access, metrics, [](const std::string&) {}));
        // Nothing kept on disk: each run starts from what the provider says.
        source = velmaro::service::MakeProviderSource(std::move(stations), std::move(providers),
                                                      kCacheLifetime, {}, access.proxies, metrics,
                                                      [](const std::string&) {});
        for (const std::string& code : kStations) names[code] = "Station " + code;
        routes = std::make_unique<velmaro::service::ForecastRoutes>(*source, names, waits);
        server = std::make_unique<HttpServer>(
            [this](const auto& request, const auto& reply) { routes->Answer(request, reply); },
            [this](const auto& request, const auto&, auto delivery) {
                log.Add(request.target, delivery);
            });
        FUZZ_CHECK(!server->Listen("127.0.0.1", 0));
    }

    Provider provider;
    velmaro::service::ServiceMetrics metrics;
    std::unique_ptr<velmaro::service::ForecastSource> source;
    velmaro::StationNames names;
    velmaro::service::WorkerPool waits{2, 64};
    std::unique_ptr<velmaro::service::ForecastRoutes> routes;
    std::unique_ptr<HttpServer> server;
    Log log;
    const steady_clock::time_point started = steady_clock::now();
    std::set<std::string> answered;  // stations a client got a forecast for: cached since
};

Service& TheService() {
    static Service service;
    return service;
}

// One request of the script, what it must get, and whether the service then closes.
struct Step {
    std::string target;
    std::string bytes;  // what is sent
    int status = 200;
    std::string bodyStart;  // what the answer's body begins with
    bool closes = false;
    std::string station;  // a forecast, which may wait for the provider
};

// Reads the script's bytes one at a time; zeros once they run out.
struct Script {
    std::string_view data;
    std::size_t at = 0;
    unsigned Next() { return at < data.size() ? static_cast<unsigned char>(data[at++]) : 0; }
    std::size_t Size() {  // up to 128 KiB
        const unsigned high = Next();
        return (high << 8 | Next()) * 2;
    }
};

Step MakeStep(Script& script, unsigned number) {
    Step step;
    const std::string tag = "n=" + std::to_string(number);
    const unsigned kind = script.Next() % 7;
    const auto head = [&](const std::string& method, const std::string& extra) {
        return method + " " + step.target + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n";
    };
    switch (kind) {
        case 0:
        case 1:
            step.station = kStations[script.Next() % kStations.size()];
            step.target = "/rppr.php?itu&s=" + step.station + "&" + tag;
            step.bytes = head("GET", {});
            step.bodyStart = step.station;
            break;
        case 2:
            step.target = "/nowhere?" + tag;
            step.bytes = head("GET", {});
            step.status = 404;
            break;
        case 3:  // asks for "100 Continue" and sends no body
            step.target = "/health?" + tag;
            step.bytes = head("GET", "Expect: 100-continue\r\n");
            step.bodyStart = "ok\n";
            break;
        case 4: {  // a body, within the limit or over it; over it, the body is not sent
            step.target = "/health?" + tag;
            const std::size_t length = script.Size();
            step.bytes = head("POST", "Content-Length: " + std::to_string(length) + "\r\n");
            if (step.bytes.size() + length > kLimit) {
                step.status = 413;
                step.closes = true;
            } else {
                step.bytes += std::string(length, 'b');
                step.status = 405;
            }
            break;
        }
        case 5:  // chunked: its size shows only as it is read
            step.target = "/health?" + tag;
            step.bytes = head("POST", "Transfer-Encoding: chunked\r\n") + "10\r\n";
            step.status = 413;
            step.closes = true;
            break;
        default: {  // a header block of about the limit, up to 6 KiB past it
            step.target = "/health?" + tag;
            const std::size_t wanted = kLimit - 2048 + script.Size() % 8192;
            const std::string start = head("GET", "X-Filler: ");
            step.bytes =
                start.substr(0, start.size() - 2) +
                std::string(wanted > start.size() + 4 ? wanted - start.size() - 2 : 1, 'h') +
                "\r\n\r\n";
            step.closes = step.bytes.size() > kLimit;
            step.status = step.closes ? 413 : 200;
            step.bodyStart = step.closes ? "" : "ok\n";
        }
    }
    return step;
}

// One answer read off the stream: its status and body; nothing while it is incomplete.
struct Answer {
    int status = 0;
    std::string body;
};

std::optional<Answer> TakeAnswer(std::string& stream) {
    while (true) {
        const std::size_t headEnd = stream.find("\r\n\r\n");
        if (headEnd == std::string::npos || stream.compare(0, 9, "HTTP/1.1 ") != 0)
            return std::nullopt;
        const int status = std::stoi(stream.substr(9, 3));
        if (status == 100) {  // the interim answer the client asked for
            stream.erase(0, headEnd + 4);
            continue;
        }
        const std::size_t field = stream.find("Content-Length: ");
        FUZZ_CHECK(field != std::string::npos && field < headEnd);
        const std::size_t length = std::stoul(stream.substr(field + 16));
        if (stream.size() < headEnd + 4 + length) return std::nullopt;
        Answer answer{status, stream.substr(headEnd + 4, length)};
        stream.erase(0, headEnd + 4 + length);
        return answer;
    }
}

// The connection's answers, one at a time.
class AnswerReader {
public:
    explicit AnswerReader(Connection& connection) : connection_(connection) {}

    // The next answer; nothing when the connection closes first or `limit` passes.
    std::optional<Answer> Next(milliseconds limit) {
        const auto end = steady_clock::now() + limit;
        while (true) {
            if (auto answer = TakeAnswer(stream_)) return answer;
            const auto left = duration_cast<milliseconds>(end - steady_clock::now());
            if (left.count() <= 0 || !connection_.ReceiveSome(stream_, left)) return std::nullopt;
        }
    }

private:
    Connection& connection_;
    std::string stream_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Service& service = TheService();
    static unsigned numbers = 0;
    Script script{Bytes(data, size)};
    const unsigned how = script.Next();
    const bool pipelined = (how & 1) != 0, halfClose = (how & 2) != 0;
    // The script ends with its first refusal: what follows it is never read.
    std::vector<Step> steps;
    while (script.at < script.data.size() && steps.size() < 8) {
        steps.push_back(MakeStep(script, ++numbers));
        if (steps.back().closes) break;
    }
    if (steps.empty()) return 0;

    Connection connection(service.server->Port());
    FUZZ_CHECK(connection.Connected());
    AnswerReader answers(connection);
    if (pipelined) {
        std::string all;
        for (const Step& step : steps) all += step.bytes;
        connection.Send(all);
        if (halfClose) connection.HalfClose();
    }
    std::size_t got = 0;
    for (const Step& step : steps) {
        if (!pipelined) {
            connection.Send(step.bytes);
            if (halfClose && &step == &steps.back()) connection.HalfClose();
        }
        const std::optional<Answer> answer = answers.Next(milliseconds(5000));
        if (!answer) {
            // Only a half-closed connection whose request waits for the provider may
            // end without its answer, and the log says the client left.
            FUZZ_CHECK(halfClose && !step.station.empty() && !service.answered.count(step.station));
            FUZZ_CHECK(service.log.Of(step.target, milliseconds(5000)) ==
                       HttpServer::Delivery::ClientLeft);
            break;
        }
        FUZZ_CHECK(answer->status == step.status);
        FUZZ_CHECK(answer->body.compare(0, step.bodyStart.size(), step.bodyStart) == 0);
        if (!step.station.empty()) service.answered.insert(step.station);
        ++got;
    }
    // Exactly the answers that arrived are logged as given.
    for (std::size_t i = 0; i < got; ++i)
        FUZZ_CHECK(service.log.Of(steps[i].target, milliseconds(5000)) ==
                   HttpServer::Delivery::Sent);
    for (std::size_t i = got; i < steps.size(); ++i)
        FUZZ_CHECK(service.log.Of(steps[i].target, milliseconds(0)) != HttpServer::Delivery::Sent);

    const auto periods = 1 + int((steady_clock::now() - service.started) / kCacheLifetime);
    const std::lock_guard lock(service.provider.mutex);
    for (const auto& [latitude, calls] : service.provider.calls) FUZZ_CHECK(calls <= periods);
    return 0;
}
