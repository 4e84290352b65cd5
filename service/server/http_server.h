#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmaro::service {

struct HttpRequest {
    std::string method;
    std::string target;  // path and query as sent, for the log
    std::string path;    // decoded
    std::string version;
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
    std::vector<std::pair<std::string, std::string>> headers;

    bool HasParameter(std::string_view name) const;
    std::string Parameter(std::string_view name) const;  // empty when absent
    std::string Header(std::string_view name) const;     // case-insensitive; empty when absent
};

struct HttpResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string note;  // added to the request's log line
};

// What one copy of the server accepts. An idle or slow connection costs a socket,
// never a thread: the limits bound how many sockets one client and all together hold.
struct HttpLimits {
    unsigned connections = 1000;
    unsigned connectionsPerClient = 64;
    std::chrono::seconds idleTimeout{15};  // without a byte in either direction
    // The request line, the headers and the body together; beyond: 413, before the
    // body is read. A chunked body, whose size shows only as it is read, gets 413 at
    // once: the service takes no bodies.
    std::size_t maxRequestBytes = 64 * 1024;
    unsigned backlog = 128;
    unsigned threads = 2;
};

// An HTTP/1.1 server on libmicrohttpd's event-driven core. A handler answers through
// the Reply it is given, at once or later from any thread (the connection waits
// without holding a thread meanwhile); it must reply exactly once. Keep-alive and
// pipelined requests are answered in order.
class HttpServer {
public:
    using Reply = std::function<void(HttpResponse)>;
    using Handler = std::function<void(const HttpRequest&, Reply)>;
    // What became of an answer.
    enum class Delivery {
        Sent,         // all of it went out on the connection
        ClientLeft,   // the client closed the connection first, or its sending side
        IdleTooLong,  // the connection reached its idle time-out first
        Stopped,      // the server stopped first
        Failed,       // taken, but the connection failed before all of it went out
    };
    // Called once for each answer, when it went out or the connection ended without it.
    using Logger = std::function<void(const HttpRequest&, const HttpResponse&, Delivery)>;

    // Whether a connection from the client's port to the server's is taken: asked as
    // it is accepted, before it holds a slot or is read.
    using Admission = std::function<bool(int serverPort, int clientPort)>;

    HttpServer(Handler handler, Logger logger, HttpLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on a numeric IPv4 or IPv6 address; port 0 takes any free port. No
    // other program may listen on the same address and port at the same time.
    // Returns the reason on failure, e.g. "address in use".
    // `admit`, when given, decides on each connection from then on.
    std::optional<std::string> Listen(const std::string& address, int port, Admission admit = {});
    int Port() const;

    // Stops accepting connections: new ones are refused.
    void StopAccepting();
    // Then waits up to `grace` for the requests in flight, answers what still waits
    // for a Reply with 503 and closes everything.
    void Finish(std::chrono::milliseconds grace);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// "address:port", with brackets around an IPv6 address.
std::string AddressAndPort(const std::string& address, int port);

}  // namespace velmaro::service
