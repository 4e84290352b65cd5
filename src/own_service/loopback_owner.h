#pragma once

#include <chrono>
#include <optional>

namespace velmaro {

// Who runs the process at the far end of a loopback connection. Any port on
// 127.0.0.1 may be taken by any local user, so a listener is trusted by its owner,
// never by its port.
enum class PeerOwner {
    ThisUser,
    AnotherUser,  // also when the connection is not found: trust is never assumed
    // The system lists the connection but not its process: Wine does so, whose
    // processes all run as one user anyway. The caller decides by other means.
    Unknown,
};

// The owner of the process at the far end of this process's TCP connection from
// 127.0.0.1:localPort to 127.0.0.1:remotePort.
PeerOwner LoopbackPeerOwner(int localPort, int remotePort);

// The owner of what accepts connections on 127.0.0.1:port: it connects, asks, and
// closes again without sending a byte, within `timeout`. Nothing when nothing
// accepts.
std::optional<PeerOwner> ListenerOwner(int port, std::chrono::milliseconds timeout);

}  // namespace velmaro
