#include "start/own_endpoint.h"

#include <algorithm>
#include <vector>

#include "host_and_port.h"
#include "own_service/loopback_owner.h"
#include "own_service/own_service.h"
#include "own_service/own_service_folder.h"
#include "own_service/service_record.h"
#include "text/ascii_case.h"

namespace velmaro::service {

namespace {

// Where the system lists a connection without its process (Wine, whose processes all
// run as one user), the connection is taken.
bool TakesOnlyThisUser(int serverPort, int clientPort) {
    return LoopbackPeerOwner(serverPort, clientPort) != PeerOwner::AnotherUser;
}

}  // namespace

OwnEndpoint TakeOwnServiceLock() {
    OwnEndpoint endpoint;
    endpoint.folder = OwnServiceFolder();
    endpoint.lock = ServiceLock::Take(endpoint.folder);
    if (!endpoint.lock) endpoint.runningPort = RecordedServicePort(endpoint.folder);
    return endpoint;
}

void ListenAsOwnService(HttpServer& server, OwnEndpoint& endpoint) {
    const std::optional<int> recorded = RecordedServicePort(endpoint.folder);
    // Until this copy listens, the record names no port: the lock's holder vouches for
    // the recorded one where the system cannot tell who listens (Wine).
    if (recorded) ForgetServicePort(endpoint.folder, *recorded);
    std::vector<int> ports;
    if (recorded) ports.push_back(*recorded);
    ports.insert(ports.end(), {kPreferredServicePort, 0});
    for (const int port : ports) {
        // A port taken by anyone else, another user's service say, is passed by.
        endpoint.failure = server.Listen("127.0.0.1", port, TakesOnlyThisUser);
        if (!endpoint.failure) break;
        if (*endpoint.failure != "address in use") return;
    }
    if (!endpoint.failure && !RecordServicePort(endpoint.folder, server.Port()))
        endpoint.failure = "cannot record the port in " + endpoint.folder.string();
}

bool NamesOwnService(std::string_view hostHeader) {
    if (hostHeader.empty()) return true;
    const auto [host, port] = SplitHostAndPort(hostHeader);
    if (port &&
        !std::all_of(port->begin(), port->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return host == "127.0.0.1" || SameAsciiText(host, "localhost") || host == "[::1]";
}

HttpServer::Handler ForOwnServiceNamesOnly(HttpServer::Handler handler) {
    return [handler = std::move(handler)](const HttpRequest& request, HttpServer::Reply reply) {
        if (NamesOwnService(request.Header("Host"))) return handler(request, std::move(reply));
        reply({421,
               "text/plain; charset=utf-8",
               "This service answers only as 127.0.0.1 or localhost\n",
               {},
               "foreign host"});
    };
}

}  // namespace velmaro::service
