#pragma once

#include <filesystem>
#include <stdexcept>

namespace velmaro {

class OwnServiceFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where this user's own forecast service records its port and holds its lock: a
// folder only this user may enter, of this machine's. On Linux it is
// ~/.local/state/velmaro/machine-NAME/, by the home and the machine's name alone, so
// that every start of the user's on this machine finds the same one (the session's
// variables differ between a log-in, su and cron); on Windows Velmaro\ in the local
// application data. Made when missing; throws OwnServiceFolderError when it cannot
// be, or when it is not the user's alone.
std::filesystem::path OwnServiceFolder();

// The file that a service started by the program writes its log to: velmaro/ in
// $XDG_STATE_HOME (~/.local/state) on Linux, the same folder as the record on Windows.
std::filesystem::path OwnServiceLogFile();

// Where this user's settings for the service are looked for
// (velmaro-forecast-service.conf): velmaro/ in the user's config folder on Linux,
// Velmaro\ in the local application data on Windows. Not made; empty when the user
// has no home.
std::filesystem::path OwnServiceConfigFolder();

// Where a service keeps each station's last forecast across restarts unless told
// otherwise: velmaro/ in $XDG_CACHE_HOME (~/.cache) on Linux, the local application
// data's Velmaro\ on Windows. Not made; empty when the user has no home.
std::filesystem::path OwnServiceCacheFolder();

}  // namespace velmaro
