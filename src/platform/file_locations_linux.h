#pragma once

#include <filesystem>

#include "platform/file_locations.h"

namespace velmaro {

// The rules behind SettingsFileLocation and CityListFilePath on Linux, for a given
// program folder, user configuration folder and installed data folder.
SettingsLocation ChooseSettingsLocation(const std::filesystem::path& programDirectory,
                                        const std::filesystem::path& userConfigDirectory);
std::filesystem::path ChooseCityListPath(const std::filesystem::path& programDirectory,
                                         const std::filesystem::path& dataDirectory);

}  // namespace velmaro
