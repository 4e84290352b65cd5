/*
 * Finds the user's folders from environment variables first and the password database second.
 * UserConfigDirectory falls back on UserHomeDirectory and lets its exception through.
 */
#include <cstdlib>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/user_config_directory.h"

namespace velmaro {

std::filesystem::path UserHomeDirectory() {
    const char* home = std::getenv("HOME");
    // An unset, empty or relative HOME falls through to the password database.
    if (home != nullptr && home[0] == '/') return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; 16384 bytes are used then.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry also returns 0, with found left null, so both are tested.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    throw UserConfigDirectoryError();
}

UserConfigDirectoryError::UserConfigDirectoryError()
    : std::runtime_error("No home folder is known for this user: set HOME") {}

std::filesystem::path UserConfigDirectory() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') return configHome;
    return UserHomeDirectory() / ".config";
}

}  // namespace velmaro
