#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "http_server.h"
#include "own_service/service_lock.h"

namespace velmaro::service {

// The user's own service on 127.0.0.1: the lock that keeps it the only one of the
// user's, and the port it recorded for the user's program.
struct OwnEndpoint {
    std::filesystem::path folder;
    std::unique_ptr<ServiceLock> lock;   // null: a copy of this user's runs already
    std::optional<int> runningPort;      // that copy's recorded port, when known
    std::optional<std::string> failure;  // why it does not listen
};

// Takes the user's lock and listens on the port recorded last time (so that a week
// page open in the browser still works after a restart), else on the preferred port,
// else on any free one, and records it. Throws OwnServiceFolderError when the user
// has no private folder for it.
OwnEndpoint ListenAsOwnService(HttpServer& server);

}  // namespace velmaro::service
