#include <winsock2.h>
#include <windows.h>
#include <cstring>
#include <iphlpapi.h>
#include <memory>
#include <optional>
#include <vector>
#include <ws2tcpip.h>

#include "own_service/loopback_owner.h"

namespace velmaro {
namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The user a process runs as, as the bytes of its SID; empty when it cannot be read
// (another user's process may not be opened at all).
std::vector<unsigned char> UserOfProcess(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    const Handle owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const DWORD length = GetLengthSid(sid);
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return {bytes, bytes + length};
}

bool ProcessIsThisUser(DWORD pid) {
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return false;
    const auto theirs = UserOfProcess(process.get());
    return !theirs.empty() && theirs == UserOfProcess(GetCurrentProcess());
}

// The process owning the connection with this local and remote port in one of the
// system's TCP tables; nothing when it is not there, 0 when it is listed without one.
template <typename Table, typename Row>
std::optional<DWORD> OwnerInTable(ULONG family, int localPort, int remotePort) {
    std::vector<unsigned char> buffer(16 * 1024);
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD result = GetExtendedTcpTable(buffer.data(), &size, FALSE, family,
                                                 TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
        if (result == ERROR_INSUFFICIENT_BUFFER) {
            buffer.resize(size + 4096);
            continue;
        }
        if (result != NO_ERROR) return std::nullopt;
        const auto* table = reinterpret_cast<const Table*>(buffer.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            const Row& row = table->table[i];
            if (ntohs(static_cast<u_short>(row.dwLocalPort)) == localPort &&
                ntohs(static_cast<u_short>(row.dwRemotePort)) == remotePort)
                return row.dwOwningPid;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

PeerOwner LoopbackPeerOwner(int localPort, int remotePort) {
    // The far end's connection is listed from its side: its local port is our remote
    // one. A dual-stack listener lists IPv4 peers in the IPv6 table.
    std::optional<DWORD> owner =
        OwnerInTable<MIB_TCPTABLE_OWNER_PID, MIB_TCPROW_OWNER_PID>(AF_INET, remotePort, localPort);
    if (!owner)
        owner = OwnerInTable<MIB_TCP6TABLE_OWNER_PID, MIB_TCP6ROW_OWNER_PID>(AF_INET6, remotePort,
                                                                             localPort);
    if (!owner) return PeerOwner::AnotherUser;
    // Process 0 is the idle process, which owns no connection on Windows; Wine lists
    // every connection so.
    if (*owner == 0) return PeerOwner::Unknown;
    return ProcessIsThisUser(*owner) ? PeerOwner::ThisUser : PeerOwner::AnotherUser;
}

std::optional<PeerOwner> ListenerOwner(int port, std::chrono::milliseconds timeout) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return std::nullopt;
    std::optional<PeerOwner> owner;
    const SOCKET fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (fd != INVALID_SOCKET) {
        u_long nonBlocking = 1;
        ioctlsocket(fd, FIONBIO, &nonBlocking);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
            fd_set writable, failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(fd, &writable);
            FD_SET(fd, &failed);
            const long ms = static_cast<long>(timeout.count());
            timeval wait{ms / 1000, (ms % 1000) * 1000};
            connected =
                select(0, nullptr, &writable, &failed, &wait) == 1 && FD_ISSET(fd, &writable);
        }
        sockaddr_in local{};
        int length = sizeof local;
        if (connected && getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            owner = LoopbackPeerOwner(ntohs(local.sin_port), port);
        closesocket(fd);
    }
    WSACleanup();
    return owner;
}

}  // namespace velmaro
