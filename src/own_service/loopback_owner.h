#pragma once

#include <chrono>

namespace velmaro {

// Whether the process at the far end of this process's TCP connection from
// 127.0.0.1:localPort to 127.0.0.1:remotePort runs as this user. Any port on
// 127.0.0.1 may be taken by any local user, so a listener is trusted by its owner,
// never by its port. False when the connection is not found or its owner cannot be
// told.
bool LoopbackPeerIsThisUser(int localPort, int remotePort);

// Whether a program of this user's accepts connections on 127.0.0.1:port: it
// connects, checks the owner of the far end and closes again without sending a
// byte, within `timeout`.
bool ThisUserListensOn(int port, std::chrono::milliseconds timeout);

}  // namespace velmaro
