/*
 * Builds the folder's path from the environment at each call, without checking that the folder
 * exists.
 */
#include <cstdlib>

#include "settings/user_config_directory.h"

namespace velmaro {

std::filesystem::path UserConfigDirectory() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') return configHome;
    const char* home = std::getenv("HOME");
    // Without HOME the result is the relative path ".config".
    return std::filesystem::path(home != nullptr ? home : "") / ".config";
}

}  // namespace velmaro
