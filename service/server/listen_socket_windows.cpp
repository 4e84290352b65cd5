#include <winsock2.h>
#include <string>
#include <ws2tcpip.h>

#include "server/listen_socket.h"

namespace velmaro::service {

ListenSocket OpenListenSocket(const std::string& address, int port, unsigned backlog) {
    ListenSocket result;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        result.error = "Winsock does not start";
        return result;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0) {
        result.error = "unknown address";
        return result;
    }
    const SOCKET fd = socket(found->ai_family, found->ai_socktype, 0);
    // Without SO_EXCLUSIVEADDRUSE another program could bind the same port.
    const BOOL on = TRUE;
    if (fd == INVALID_SOCKET ||
        setsockopt(fd, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
                   sizeof on) != 0 ||
        bind(fd, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0 ||
        listen(fd, static_cast<int>(backlog)) != 0) {
        const int error = WSAGetLastError();
        result.error = error == WSAEADDRINUSE || error == WSAEACCES
                           ? "address in use"
                           : "socket error " + std::to_string(error);
        if (fd != INVALID_SOCKET) closesocket(fd);
        freeaddrinfo(found);
        return result;
    }
    result.ipv6 = found->ai_family == AF_INET6;
    freeaddrinfo(found);
    sockaddr_storage bound{};
    int length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    result.port =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    result.socket = fd;
    return result;
}

void CloseSocket(MHD_socket socket) { closesocket(socket); }

// Winsock cannot shut a listening socket down; closing it is what stops it.
MHD_socket StopListening(MHD_socket socket) {
    closesocket(socket);
    return MHD_INVALID_SOCKET;
}

}  // namespace velmaro::service
