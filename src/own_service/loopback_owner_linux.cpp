#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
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

// The owner of one TCP socket on 127.0.0.1, asked of the kernel by its exact
// addresses over NETLINK_SOCK_DIAG: a lookup, where the tables of /proc are a listing
// of every socket. -1 when the kernel has no such socket or cannot be asked.
long OwnerByDiagnostics(int family, int localPort, int remotePort) {
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) return -1;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = static_cast<std::uint8_t>(family);
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0U;
    inet_diag_sockid& id = message.request.id;
    id.idiag_sport = htons(static_cast<std::uint16_t>(localPort));
    id.idiag_dport = htons(static_cast<std::uint16_t>(remotePort));
    id.idiag_if = 0;
    id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    const std::uint32_t loopback = htonl(INADDR_LOOPBACK);
    if (family == AF_INET) {
        id.idiag_src[0] = id.idiag_dst[0] = loopback;
    } else {
        // An IPv4 peer of a dual-stack socket, as ::ffff:127.0.0.1.
        id.idiag_src[2] = id.idiag_dst[2] = htonl(0xFFFF);
        id.idiag_src[3] = id.idiag_dst[3] = loopback;
    }
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    long owner = -1;
    if (sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) == static_cast<ssize_t>(sizeof message)) {
        alignas(nlmsghdr) char answer[1024];
        const ssize_t length = recv(fd, answer, sizeof answer, 0);
        const auto* reply = reinterpret_cast<const nlmsghdr*>(answer);
        if (length > 0 && NLMSG_OK(reply, static_cast<unsigned>(length)) &&
            reply->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            reply->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg)))
            owner = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply))->idiag_uid;
    }
    close(fd);
    return owner;
}

}  // namespace

PeerOwner LoopbackPeerOwner(int localPort, int remotePort) {
    const auto judged = [](long owner) {
        return static_cast<uid_t>(owner) == geteuid() ? PeerOwner::ThisUser
                                                      : PeerOwner::AnotherUser;
    };
    // The far end's socket is found from its side: its local port is our remote one.
    for (const int family : {AF_INET, AF_INET6}) {
        const long owner = OwnerByDiagnostics(family, remotePort, localPort);
        if (owner >= 0) return judged(owner);
    }
    // Where the kernel cannot be asked so (an old kernel, a sandbox), its listings.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        const long owner = OwnerInTable(table, remotePort, localPort);
        if (owner >= 0) return judged(owner);
    }
    return PeerOwner::AnotherUser;
}

std::optional<PeerOwner> ListenerOwner(int port, std::chrono::milliseconds timeout) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::nullopt;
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
    std::optional<PeerOwner> owner;
    if (connected && getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
        owner = LoopbackPeerOwner(ntohs(local.sin_port), port);
    close(fd);
    return owner;
}

}  // namespace velmaro
