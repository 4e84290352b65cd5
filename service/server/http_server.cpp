#include "server/http_server.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <microhttpd.h>
#include <mutex>
#include <set>

#include "server/listen_socket.h"
#include "text/ascii_case.h"

namespace velmaro::service {
namespace {

std::string Value(const std::vector<std::pair<std::string, std::string>>& pairs,
                  std::string_view name, bool anyCase) {
    for (const auto& [key, value] : pairs)
        if (anyCase ? SameAsciiText(key, name) : key == name) return value;
    return {};
}

}  // namespace

bool HttpRequest::HasParameter(std::string_view name) const {
    return std::any_of(query.begin(), query.end(), [&](const auto& p) { return p.first == name; });
}

std::string HttpRequest::Parameter(std::string_view name) const {
    return Value(query, name, false);
}

std::string HttpRequest::Header(std::string_view name) const { return Value(headers, name, true); }

std::string AddressAndPort(const std::string& address, int port) {
    const bool ipv6 = address.find(':') != std::string::npos;
    return (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

// One request, from its request line to its answer. The connection's slot and the
// handler's Reply share it, so a late Reply finds it still there.
struct Exchange {
    std::mutex mutex;
    HttpServer::State* server = nullptr;
    MHD_Connection* connection = nullptr;
    HttpRequest request;
    std::optional<HttpResponse> response;
    bool started = false;    // the handler has it, or the answer needs none
    bool replied = false;    // a Reply came; later ones are ignored
    bool suspended = false;  // the connection waits for the Reply
    bool queued = false;     // the connection has taken the answer to send
};

struct HttpServer::State {
    HttpServer::Handler handler;
    HttpServer::Logger logger;
    HttpLimits limits;
    HttpServer::Admission admit;
    int port = 0;  // the one listened on
    MHD_Daemon* daemon = nullptr;
    MHD_socket listening = MHD_INVALID_SOCKET;
    MHD_socket stoppedListening = MHD_INVALID_SOCKET;  // closed after the daemon

    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::shared_ptr<Exchange>> waiting;  // suspended until their Reply
    int inFlight = 0;

    void Deliver(const std::shared_ptr<Exchange>& exchange, HttpResponse response);
};

namespace {

using Slot = std::shared_ptr<Exchange>;

constexpr std::size_t kBufferRoom = 16 * 1024;

HttpResponse Plain(int status, std::string body) {
    return {status, "text/plain; charset=utf-8", std::move(body), {}, {}};
}

void* StartExchange(void* cls, const char* uri, MHD_Connection* connection) {
    auto* server = static_cast<HttpServer::State*>(cls);
    auto exchange = std::make_shared<Exchange>();
    exchange->server = server;
    exchange->connection = connection;
    exchange->request.target = uri != nullptr ? uri : "";
    {
        const std::lock_guard lock(server->mutex);
        ++server->inFlight;
    }
    return new Slot(std::move(exchange));
}

// What became of an answer when its request ended: one the connection had taken went
// out unless the request ended in failure; one it had not was cut off by the cause.
HttpServer::Delivery DeliveryOf(bool queued, MHD_RequestTerminationCode why) {
    if (queued)
        return why == MHD_REQUEST_TERMINATED_COMPLETED_OK ? HttpServer::Delivery::Sent
                                                          : HttpServer::Delivery::Failed;
    switch (why) {
        case MHD_REQUEST_TERMINATED_TIMEOUT_REACHED:
            return HttpServer::Delivery::IdleTooLong;
        case MHD_REQUEST_TERMINATED_DAEMON_SHUTDOWN:
            return HttpServer::Delivery::Stopped;
        default:
            return HttpServer::Delivery::ClientLeft;
    }
}

void EndExchange(void* cls, MHD_Connection*, void** slot, MHD_RequestTerminationCode why) {
    auto* server = static_cast<HttpServer::State*>(cls);
    if (*slot == nullptr) return;
    {
        // An answer is logged as given once all of it went out, never when it was only
        // taken: one taken can still fail, as when the header block left the connection
        // no room for the answer's own header. An answer the connection never took is
        // logged as such; this libmicrohttpd ends a connection whose client closed its
        // sending side while the answer waited for the provider.
        Exchange& exchange = **static_cast<Slot*>(*slot);
        const std::lock_guard lock(exchange.mutex);
        if (exchange.response)
            server->logger(exchange.request, *exchange.response, DeliveryOf(exchange.queued, why));
    }
    delete static_cast<Slot*>(*slot);
    *slot = nullptr;
    const std::lock_guard lock(server->mutex);
    --server->inFlight;
    server->changed.notify_all();
}

// Called as a connection is about to be closed: what the client sent and the
// connection never read (a body refused unread, requests pipelined past a refusal) is
// read and dropped first. A socket closed with unread input is reset instead of
// closed, and the reset throws away the answers still on their way, answers the log
// gives as sent. The socket does not block: what has not arrived is not waited for.
void DropUnreadInput(void*, MHD_Connection* connection, void**,
                     MHD_ConnectionNotificationCode code) {
    if (code != MHD_CONNECTION_NOTIFY_CLOSED) return;
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr) return;
    constexpr int kChunk = 16 * 1024;
    char buffer[kChunk];
    // A client that keeps sending is not followed for ever: at most 1 MiB.
    for (int chunk = 0; chunk < 64 && recv(info->connect_fd, buffer, kChunk, 0) > 0; ++chunk) {
    }
}

// A connection refused here is closed before it costs a slot or a byte is read.
MHD_Result Admit(void* cls, const sockaddr* client, socklen_t length) {
    const auto* server = static_cast<const HttpServer::State*>(cls);
    if (!server->admit) return MHD_YES;
    // IPv4's and IPv6's addresses both hold the port in network order right after
    // the family, on every system.
    const auto* bytes = reinterpret_cast<const unsigned char*>(client);
    const bool inet = client->sa_family == AF_INET || client->sa_family == AF_INET6;
    const int clientPort = inet && length >= 4 ? bytes[2] << 8 | bytes[3] : -1;
    return clientPort >= 0 && server->admit(server->port, clientPort) ? MHD_YES : MHD_NO;
}

// Values as sent, NUL bytes included.
MHD_Result Collect(void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
                   size_t valueSize) {
    static_cast<std::vector<std::pair<std::string, std::string>>*>(cls)->emplace_back(
        key != nullptr ? std::string(key, keySize) : std::string(),
        value != nullptr ? std::string(value, valueSize) : std::string());
    return MHD_YES;
}

// The body, read out to the connection as it goes; freed with the response.
ssize_t ReadBody(void* body, uint64_t position, char* buffer, size_t room) {
    const auto& bytes = *static_cast<const std::string*>(body);
    if (position >= bytes.size()) return MHD_CONTENT_READER_END_OF_STREAM;
    const std::size_t count = std::min(room, bytes.size() - static_cast<std::size_t>(position));
    std::memcpy(buffer, bytes.data() + position, count);
    return static_cast<ssize_t>(count);
}

void FreeBody(void* body) { delete static_cast<std::string*>(body); }

constexpr std::size_t kBodyBlock = 32 * 1024;

MHD_Result Send(Exchange& exchange) {
    const HttpResponse& answer = *exchange.response;
    // A body read out by a callback, not handed over in a buffer: this libmicrohttpd
    // writes a buffer's body in one call with the header and notices the answer
    // complete only at the connection's next turn, so a client that had read all of it
    // and reset the connection before that turn had it logged as not sent. A read-out
    // body goes in writes of its own, and the write of its last byte completes it.
    auto body = std::make_unique<std::string>(answer.body);
    MHD_Response* response = MHD_create_response_from_callback(answer.body.size(), kBodyBlock,
                                                               ReadBody, body.get(), FreeBody);
    if (response == nullptr) return MHD_NO;
    body.release();  // the response's now
    if (!answer.contentType.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
    for (const auto& [name, value] : answer.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    exchange.queued = MHD_queue_response(exchange.connection, static_cast<unsigned>(answer.status),
                                         response) == MHD_YES;
    MHD_destroy_response(response);
    // Not taken now, it is offered again at the next call for this request: after a
    // "100 Continue" for a request without a body, libmicrohttpd calls once more while
    // it still reads, before the call at which an answer can go.
    return MHD_YES;
}

// Past the size limit: refused before the body is read.
MHD_Result RefuseTooLarge(Exchange& exchange) {
    exchange.replied = exchange.started = true;
    exchange.response = Plain(413, "Request too large\n");
    return Send(exchange);
}

std::optional<std::size_t> ContentLength(const HttpRequest& request) {
    const std::string text = request.Header("Content-Length");
    std::size_t length = 0;
    if (text.empty() ||
        std::from_chars(text.data(), text.data() + text.size(), length).ec != std::errc())
        return std::nullopt;
    return length;
}

bool HasChunkedBody(const HttpRequest& request) {
    return AsciiLower(request.Header("Transfer-Encoding")).find("chunked") != std::string::npos;
}

MHD_Result Access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                  const char* version, const char* /*uploadData*/, size_t* uploadSize,
                  void** slotPointer) {
    auto* server = static_cast<HttpServer::State*>(cls);
    const Slot exchange = *static_cast<Slot*>(*slotPointer);
    std::unique_lock lock(exchange->mutex);
    HttpRequest& request = exchange->request;
    if (request.method.empty()) {
        request.method = method;
        request.path = url;
        request.version = version;
        MHD_get_connection_values_n(connection, MHD_HEADER_KIND, Collect, &request.headers);
        MHD_get_connection_values_n(connection, MHD_GET_ARGUMENT_KIND, Collect, &request.query);
        // The service reads no bodies: the request line, the headers and a body over the
        // limit together are refused before the body is read, and a chunked body, whose
        // size shows only as it is read, at once. The connection is then closed, the
        // body unread. Answered now, it could not be kept alive: every other answer
        // waits for the call that says the body is in.
        const MHD_ConnectionInfo* head =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
        const std::size_t headBytes = head != nullptr ? head->header_size : 0;
        const std::size_t limit = server->limits.maxRequestBytes;
        if (HasChunkedBody(request) || headBytes > limit ||
            ContentLength(request).value_or(0) > limit - headBytes)
            return RefuseTooLarge(*exchange);
        return MHD_YES;
    }
    if (exchange->queued) return MHD_YES;
    if (*uploadSize != 0) {
        // The service reads no bodies: dropped, their size checked already.
        *uploadSize = 0;
        if (!exchange->response) return MHD_YES;
    }
    if (!exchange->started) {
        exchange->started = true;
        lock.unlock();
        server->handler(request, [exchange](HttpResponse response) {
            exchange->server->Deliver(exchange, std::move(response));
        });
        lock.lock();
    }
    if (exchange->response) return Send(*exchange);
    exchange->suspended = true;
    {
        const std::lock_guard serverLock(server->mutex);
        server->waiting.insert(exchange);
    }
    MHD_suspend_connection(connection);
    return MHD_YES;
}

}  // namespace

void HttpServer::State::Deliver(const std::shared_ptr<Exchange>& exchange, HttpResponse response) {
    const std::lock_guard lock(exchange->mutex);
    if (exchange->replied) return;
    exchange->replied = true;
    exchange->response = std::move(response);
    if (!exchange->suspended) return;  // the access handler sends it when the handler returns
    exchange->suspended = false;
    {
        const std::lock_guard serverLock(mutex);
        waiting.erase(exchange);
    }
    MHD_resume_connection(exchange->connection);
}

HttpServer::HttpServer(Handler handler, Logger logger, HttpLimits limits)
    : state_(std::make_unique<State>()) {
    state_->handler = std::move(handler);
    state_->logger = std::move(logger);
    state_->limits = limits;
}

HttpServer::~HttpServer() { Finish(std::chrono::milliseconds(0)); }

std::optional<std::string> HttpServer::Listen(const std::string& address, int port,
                                              Admission admit) {
    ListenSocket socket = OpenListenSocket(address, port, state_->limits.backlog);
    if (socket.socket == MHD_INVALID_SOCKET) return socket.error;
    state_->admit = std::move(admit);
    state_->port = socket.port;
    // poll(), not epoll: with epoll this libmicrohttpd misses a client's closing
    // after an answer and keeps the connection until its idle time-out.
    const bool poll = MHD_is_feature_supported(MHD_FEATURE_POLL) == MHD_YES;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | (poll ? MHD_USE_POLL : MHD_USE_AUTO) |
                     MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    if (socket.ipv6) flags |= MHD_USE_IPv6;
    state_->daemon = MHD_start_daemon(
        flags, 0, Admit, state_.get(), Access, state_.get(), MHD_OPTION_LISTEN_SOCKET,
        socket.socket, MHD_OPTION_URI_LOG_CALLBACK, StartExchange, state_.get(),
        MHD_OPTION_NOTIFY_COMPLETED, EndExchange, state_.get(), MHD_OPTION_NOTIFY_CONNECTION,
        DropUnreadInput, nullptr, MHD_OPTION_CONNECTION_LIMIT, state_->limits.connections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, state_->limits.connectionsPerClient,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(state_->limits.idleTimeout.count()),
        // Room for a header block up to the limit and what the connection keeps
        // beside it, so that the limit, not the buffer, decides.
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, state_->limits.maxRequestBytes + kBufferRoom,
        MHD_OPTION_THREAD_POOL_SIZE, state_->limits.threads, MHD_OPTION_END);
    if (state_->daemon == nullptr) {
        CloseSocket(socket.socket);
        state_->port = 0;
        return "the HTTP server does not start";
    }
    state_->listening = socket.socket;
    return std::nullopt;
}

int HttpServer::Port() const { return state_->port; }

void HttpServer::StopAccepting() {
    State& state = *state_;
    if (state.daemon == nullptr || state.listening == MHD_INVALID_SOCKET) return;
    const MHD_socket listening = MHD_quiesce_daemon(state.daemon);
    // The daemon's threads may still hold the socket until they stop.
    if (listening != MHD_INVALID_SOCKET) state.stoppedListening = StopListening(listening);
    state.listening = MHD_INVALID_SOCKET;
}

void HttpServer::Finish(std::chrono::milliseconds grace) {
    State& state = *state_;
    if (state.daemon == nullptr) return;
    StopAccepting();
    std::unique_lock lock(state.mutex);
    state.changed.wait_for(lock, grace, [&] { return state.inFlight == 0; });
    // What still waits for an answer gets one, so that no client is cut off mid-way.
    const std::set<std::shared_ptr<Exchange>> waiting = state.waiting;
    lock.unlock();
    for (const auto& exchange : waiting)
        state.Deliver(exchange, Plain(503, "The service is stopping\n"));
    lock.lock();
    state.changed.wait_for(lock, std::chrono::milliseconds(500),
                           [&] { return state.waiting.empty() && state.inFlight == 0; });
    lock.unlock();
    MHD_stop_daemon(state.daemon);
    state.daemon = nullptr;
    if (state.stoppedListening != MHD_INVALID_SOCKET) CloseSocket(state.stoppedListening);
    state.stoppedListening = MHD_INVALID_SOCKET;
}

}  // namespace velmaro::service
