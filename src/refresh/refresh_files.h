#pragma once

#include <filesystem>

namespace velmaro {

// The files a refresh reads.
struct RefreshFiles {
    std::filesystem::path settings;               // VIdorod.ini
    std::filesystem::path cityList;               // mclist.dat
    std::filesystem::path settingsDefaults = {};  // read while VIdorod.ini is missing
};

}  // namespace velmaro
