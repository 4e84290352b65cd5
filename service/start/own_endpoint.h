#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "own_service/service_lock.h"
#include "server/http_server.h"

namespace velmaro::service {

// The user's own service on 127.0.0.1: the lock that keeps it the only one of the
// user's, and the port it recorded for the user's program.
struct OwnEndpoint {
    std::filesystem::path folder;
    std::unique_ptr<ServiceLock> lock;   // null: a copy of this user's runs already
    std::optional<int> runningPort;      // that copy's recorded port, when known
    std::optional<std::string> failure;  // why it does not listen
};

// Takes the user's lock, first of all, so that a copy that would wait for something
// (a file, a provider) never does so beside another. Without the lock, `runningPort`
// says where the holder listens. Throws OwnServiceFolderError when the user has no
// private folder for it or the lock cannot be used.
OwnEndpoint TakeOwnServiceLock();

// Then listens on the port recorded last time (so that a week page open in the
// browser still works after a restart), else on the preferred port, else on any free
// one, and records it; `failure` says why not. It takes only connections whose far
// end is a process of this user's, as the kernel says: any local account could reach
// the port, and spend the user's provider budget and proxy login, or hold every
// connection slot.
void ListenAsOwnService(HttpServer& server, OwnEndpoint& endpoint);

// Whether a request's Host names the service as the user's program and browser do:
// 127.0.0.1, localhost or [::1], with or without a port, or no Host at all (HTTP/1.0).
// A web page whose own name was made to resolve to 127.0.0.1 (DNS rebinding) sends
// that name instead.
bool NamesOwnService(std::string_view host);

// The handler, with 421 for a request whose Host is not one of the service's names.
HttpServer::Handler ForOwnServiceNamesOnly(HttpServer::Handler handler);

}  // namespace velmaro::service
