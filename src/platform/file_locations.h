#pragma once

#include <filesystem>

namespace velmaro {

// Where this user's VIdorod.ini is read and written, and a file read in its place
// until it exists (empty: none).
struct SettingsLocation {
    std::filesystem::path file;
    std::filesystem::path defaults;
};

// On Windows both files sit beside the executable. On Linux VIdorod.ini stays beside
// the executable where the user may write there (a portable copy, ~/.local, a build
// tree); otherwise it is $XDG_CONFIG_HOME/velmaro/VIdorod.ini, with a VIdorod.ini
// beside the executable as its defaults.
SettingsLocation SettingsFileLocation();

// mclist.dat beside the executable; on Linux, when it is not there, the installed
// one in <prefix>/share/velmaro/.
std::filesystem::path CityListFilePath();

}  // namespace velmaro
