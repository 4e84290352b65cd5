#include "platform/file_locations_rules.h"

#include <system_error>

#include "platform/file_access.h"

namespace velmaro {
namespace {

constexpr const char* kCityListName = "mclist.dat";

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

}  // namespace

SettingsLocation ChooseSettingsLocation(const std::filesystem::path& programDirectory,
                                        const std::filesystem::path& userFolder,
                                        const std::filesystem::path& administratorDefaults) {
    // Saving writes a new file beside the old one and renames it, so the file beside
    // the program is the user's when its folder is writable; a write-protected file
    // there is then refused on saving, as the user asked by protecting it.
    const std::filesystem::path beside = programDirectory / kSettingsFileName;
    if (MayWrite(programDirectory)) return {beside, {}};
    std::filesystem::path defaults;
    if (Exists(beside))
        defaults = beside;
    else if (Exists(administratorDefaults))
        defaults = administratorDefaults;
    return {userFolder / kSettingsFileName, defaults};
}

std::filesystem::path ChooseCityListPath(const std::filesystem::path& programDirectory,
                                         const std::filesystem::path& dataDirectory) {
    const std::filesystem::path beside = programDirectory / kCityListName;
    if (Exists(beside) || !Exists(dataDirectory / kCityListName)) return beside;
    return dataDirectory / kCityListName;
}

}  // namespace velmaro
