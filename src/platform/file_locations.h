#pragma once

#include <filesystem>

namespace velmaro {

// Where this user's VIdorod.ini is read and written, and a file read in its place
// until it exists (empty: none).
struct SettingsLocation {
    std::filesystem::path file;
    std::filesystem::path defaults;
};

// VIdorod.ini stays beside the executable where the user may write there (a per-user
// install, a portable copy, ~/.local, a build tree); otherwise it is the user's own,
// $XDG_CONFIG_HOME/velmaro/VIdorod.ini on Linux and %APPDATA%\Velmaro\VIdorod.ini
// on Windows, with a VIdorod.ini beside the executable as its defaults, else on
// Linux the administrator's /etc/velmaro/VIdorod.ini.
SettingsLocation SettingsFileLocation();

// mclist.dat beside the executable; on Linux, when it is not there, the installed
// one in <prefix>/share/velmaro/.
std::filesystem::path CityListFilePath();

}  // namespace velmaro
