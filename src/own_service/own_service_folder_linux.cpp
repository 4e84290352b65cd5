#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "own_service/own_service_folder.h"
#include "platform/file_access_linux.h"
#include "platform/user_config_directory.h"

namespace velmaro {
namespace {

// The folder, made with mode 0700 when missing. One that exists must be a real
// folder of this user's: a link or another user's folder could lead the record and
// the lock elsewhere.
std::filesystem::path PrivateFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw OwnServiceFolderError("cannot make " + folder.string() + ": " + std::strerror(errno));
    const FolderOfThisUser found = LookAtFolder(folder);
    if (!found.ours)
        throw OwnServiceFolderError(folder.string() + " is not a folder of this user's");
    if (!found.closedToOthers && chmod(folder.c_str(), 0700) != 0)
        throw OwnServiceFolderError("cannot make " + folder.string() + " private");
    return folder;
}

std::filesystem::path FromVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::filesystem::path(value)
                                               : std::filesystem::path();
}

// This machine's name, for a folder of its own where the home is shared between
// machines: each machine has a service of its own on its own loopback.
std::string MachineName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    std::string text = name;
    for (char& c : text)
        if (c == '/' || c == '\0') c = '_';
    return text == "." || text == ".." ? "localhost" : text;
}

}  // namespace

std::filesystem::path OwnServiceFolder() {
    // In the home, named by the machine: every start of the user's finds it, whatever
    // a session's variables say. The runtime folder was no such place: made anew at
    // each log-in, missing under su or cron, it let a second copy start beside the
    // first.
    try {
        const std::filesystem::path state = UserHomeDirectory() / ".local" / "state";
        return PrivateFolder(PrivateFolder(state / "velmaro") / ("machine-" + MachineName()));
    } catch (const UserConfigDirectoryError& error) {
        throw OwnServiceFolderError(error.what());
    }
}

std::filesystem::path OwnServiceLogFile() {
    std::filesystem::path state = FromVariable("XDG_STATE_HOME");
    try {
        if (state.empty()) state = UserHomeDirectory() / ".local" / "state";
    } catch (const UserConfigDirectoryError& error) {
        throw OwnServiceFolderError(error.what());
    }
    return PrivateFolder(state / "velmaro") / "forecast-service.log";
}

std::filesystem::path OwnServiceCacheFolder() {
    const std::filesystem::path cache = FromVariable("XDG_CACHE_HOME");
    if (!cache.empty()) return cache / "velmaro";
    try {
        return UserHomeDirectory() / ".cache" / "velmaro";
    } catch (const UserConfigDirectoryError&) {
        return {};
    }
}

std::filesystem::path OwnServiceConfigFolder() {
    try {
        return UserConfigDirectory() / "velmaro";
    } catch (const UserConfigDirectoryError&) {
        return {};
    }
}

}  // namespace velmaro
