#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "own_service/loopback_owner.h"

namespace velmaro {
namespace {

// "0100007F:1F90" (the address as the kernel keeps it, in its own byte order, then
// the port): the port, and whether the address is a loopback one. An IPv6 table
// lists IPv4 peers of dual-stack sockets as ::ffff:127.x.y.z.
struct TableAddress {
    bool loopback = false;
    int port = -1;
};

TableAddress ParseTableAddress(const std::string& text) {
    TableAddress result;
    const auto colon = text.find(':');
    if (colon == std::string::npos) return result;
    const std::string hex = text.substr(0, colon);
    if (std::from_chars(text.data() + colon + 1, text.data() + text.size(), result.port, 16).ec !=
        std::errc())
        return result;
    unsigned char bytes[16] = {};
    const std::size_t words = hex.size() / 8;
    if ((words != 1 && words != 4) || hex.size() % 8 != 0) return result;
    for (std::size_t word = 0; word < words; ++word) {
        std::uint32_t value = 0;
        const char* start = hex.data() + word * 8;
        if (std::from_chars(start, start + 8, value, 16).ec != std::errc()) return result;
        std::memcpy(bytes + word * 4, &value, 4);
    }
    if (words == 1) {
        result.loopback = bytes[0] == 127;
    } else {
        static constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0,    0,
                                                            0, 0, 0, 0, 0xff, 0xff};
        result.loopback = std::memcmp(bytes, kMappedPrefix, 12) == 0 && bytes[12] == 127;
    }
    return result;
}

// The owner of the socket listed with this local and remote port, from one of the
// kernel's TCP tables; -1 when it is not there.
long OwnerInTable(const char* table, int localPort, int remotePort) {
    std::ifstream file(table);
    std::string line;
    std::getline(file, line);  // the heading
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        long uid = -1;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid))
            continue;
        const TableAddress here = ParseTableAddress(local);
        const TableAddress there = ParseTableAddress(remote);
        if (here.port == localPort && there.port == remotePort && here.loopback && there.loopback)
            return uid;
    }
    return -1;
}

}  // namespace

bool LoopbackPeerIsThisUser(int localPort, int remotePort) {
    // The far end's socket is listed from its side: its local port is our remote one.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        const long owner = OwnerInTable(table, remotePort, localPort);
        if (owner >= 0) return static_cast<uid_t>(owner) == geteuid();
    }
    return false;
}

bool ThisUserListensOn(int port, std::chrono::milliseconds timeout) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        connected = poll(&waiting, 1, static_cast<int>(timeout.count())) == 1 &&
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    const bool own = connected &&
                     getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
                     LoopbackPeerIsThisUser(ntohs(local.sin_port), port);
    close(fd);
    return own;
}

}  // namespace velmaro
