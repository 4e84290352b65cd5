#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/listen_socket.h"

namespace velmaro::service {

ListenSocket OpenListenSocket(const std::string& address, int port, unsigned backlog) {
    ListenSocket result;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int failed = getaddrinfo(address.c_str(), service.c_str(), &hints, &found)) {
        result.error = gai_strerror(failed);
        return result;
    }
    const int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets a restart bind while old connections linger; unlike
    // SO_REUSEPORT it never lets two listeners share the port.
    const int on = 1;
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(fd, found->ai_addr, found->ai_addrlen) != 0 ||
        listen(fd, static_cast<int>(backlog)) != 0) {
        result.error = errno == EADDRINUSE ? "address in use" : std::strerror(errno);
        if (fd >= 0) close(fd);
        freeaddrinfo(found);
        return result;
    }
    result.ipv6 = found->ai_family == AF_INET6;
    freeaddrinfo(found);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    result.port =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    result.socket = fd;
    return result;
}

void CloseSocket(MHD_socket socket) { close(socket); }

// A close() alone keeps the socket listening while a thread's poll() still holds
// it, so connections would be taken into the backlog and later reset.
MHD_socket StopListening(MHD_socket socket) {
    shutdown(socket, SHUT_RDWR);
    return socket;
}

}  // namespace velmaro::service
