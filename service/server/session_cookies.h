#pragma once

#include <atomic>

#include "server/http_server.h"

namespace velmaro::service {

// The handler with a numbered session cookie for each client that comes without one,
// as the program's client has always been given; the program keeps it in memory and
// sends it back, and nothing depends on its value.
class SessionCookies {
public:
    explicit SessionCookies(HttpServer::Handler handler) : handler_(std::move(handler)) {}

    void Answer(const HttpRequest& request, const HttpServer::Reply& reply);

private:
    HttpServer::Handler handler_;
    std::atomic<unsigned> sessions_{0};
};

}  // namespace velmaro::service
