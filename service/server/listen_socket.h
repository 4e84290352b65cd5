#pragma once

#include <microhttpd.h>
#include <string>

namespace velmaro::service {

struct ListenSocket {
    MHD_socket socket = MHD_INVALID_SOCKET;
    bool ipv6 = false;
    int port = 0;       // the one bound, also when 0 was asked for
    std::string error;  // why there is no socket, e.g. "address in use"
};

// A listening TCP socket on a numeric address or a host name. A restarted service
// finds its port again at once, but a second copy on the same address and port
// fails with "address in use" instead of sharing the connections.
ListenSocket OpenListenSocket(const std::string& address, int port, unsigned backlog);

void CloseSocket(MHD_socket socket);

// Refuses new connections at once, also while a server thread still waits on the
// socket. Returns the socket that is still to be closed once the server has
// stopped, or MHD_INVALID_SOCKET when nothing is left to close.
MHD_socket StopListening(MHD_socket socket);

}  // namespace velmaro::service
