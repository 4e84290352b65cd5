#include "own_endpoint.h"

#include <vector>

#include "own_service/own_service.h"
#include "own_service/own_service_folder.h"
#include "own_service/service_record.h"

namespace velmaro::service {

OwnEndpoint ListenAsOwnService(HttpServer& server) {
    OwnEndpoint endpoint;
    endpoint.folder = OwnServiceFolder();
    endpoint.lock = ServiceLock::Take(endpoint.folder);
    const std::optional<int> recorded = RecordedServicePort(endpoint.folder);
    if (!endpoint.lock) {
        endpoint.runningPort = recorded;
        return endpoint;
    }
    // Until this copy listens, the record names no port: the lock's holder vouches for
    // the recorded one where the system cannot tell who listens (Wine).
    if (recorded) ForgetServicePort(endpoint.folder, *recorded);
    std::vector<int> ports;
    if (recorded) ports.push_back(*recorded);
    ports.insert(ports.end(), {kPreferredServicePort, 0});
    for (const int port : ports) {
        // A port taken by anyone else, another user's service say, is passed by.
        endpoint.failure = server.Listen("127.0.0.1", port);
        if (!endpoint.failure) break;
        if (*endpoint.failure != "address in use") return endpoint;
    }
    if (!endpoint.failure && !RecordServicePort(endpoint.folder, server.Port()))
        endpoint.failure = "cannot record the port in " + endpoint.folder.string();
    return endpoint;
}

}  // namespace velmaro::service
