#pragma once

#include <filesystem>

#include "platform/file_locations.h"

namespace velmaro {

inline constexpr const char* kSettingsFileName = "VIdorod.ini";

// The rules behind SettingsFileLocation and CityListFilePath, for given folders.
// VIdorod.ini stays beside the program where the user may write that folder (a
// per-user install, a portable copy, ~/.local, a build tree); otherwise it is in
// `userFolder`, with a VIdorod.ini beside the program as its defaults, else
// `administratorDefaults` when that exists.
SettingsLocation ChooseSettingsLocation(const std::filesystem::path& programDirectory,
                                        const std::filesystem::path& userFolder,
                                        const std::filesystem::path& administratorDefaults = {});
std::filesystem::path ChooseCityListPath(const std::filesystem::path& programDirectory,
                                         const std::filesystem::path& dataDirectory);

}  // namespace velmaro
