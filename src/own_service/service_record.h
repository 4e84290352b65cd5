#pragma once

#include <filesystem>
#include <optional>

namespace velmaro {

// The port on 127.0.0.1 that this user's own service listens on, as the service
// records it in its folder (OwnServiceFolder) once it listens, for the program to
// find. A record says where to look, not whom to trust: the program still checks
// that the listener there is the user's own.

// The recorded port; nothing when there is no record or it is not a port.
std::optional<int> RecordedServicePort(const std::filesystem::path& folder);

// Records the port, replacing the file in one step; false when it cannot be written.
bool RecordServicePort(const std::filesystem::path& folder, int port);

// Removes the record when it still names this port (a newer copy may have replaced it).
void ForgetServicePort(const std::filesystem::path& folder, int port);

}  // namespace velmaro
