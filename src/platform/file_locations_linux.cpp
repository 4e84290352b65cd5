#include "platform/file_locations_linux.h"

#include <system_error>

#include "build_config.h"
#include "platform/file_access_linux.h"
#include "platform/program_directory.h"
#include "platform/user_config_directory.h"

namespace velmaro {
namespace {

constexpr const char* kSettingsName = "VIdorod.ini";
constexpr const char* kCityListName = "mclist.dat";

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

SettingsLocation ChooseSettingsLocation(const std::filesystem::path& programDirectory,
                                        const std::filesystem::path& userConfigDirectory) {
    // Saving writes a new file beside the old one and renames it, so the file beside
    // the program is the user's when its folder is writable; a write-protected file
    // there is then refused on saving, as the user asked by protecting it.
    const std::filesystem::path beside = programDirectory / kSettingsName;
    if (MayWrite(programDirectory)) return {beside, {}};
    return {userConfigDirectory / "velmaro" / kSettingsName,
            Exists(beside) ? beside : std::filesystem::path()};
}

std::filesystem::path ChooseCityListPath(const std::filesystem::path& programDirectory,
                                         const std::filesystem::path& dataDirectory) {
    const std::filesystem::path beside = programDirectory / kCityListName;
    if (Exists(beside) || !Exists(dataDirectory / kCityListName)) return beside;
    return dataDirectory / kCityListName;
}

SettingsLocation SettingsFileLocation() {
    const std::filesystem::path programDirectory = ProgramDirectory();
    try {
        return ChooseSettingsLocation(programDirectory, UserConfigDirectory());
    } catch (const UserConfigDirectoryError&) {
        // Without a home folder only the program's own folder is left.
        return {programDirectory / kSettingsName, {}};
    }
}

std::filesystem::path CityListFilePath() {
    const std::filesystem::path program = ProgramDirectory();
    return ChooseCityListPath(program, (program / build::kDataFromProgram).lexically_normal());
}

}  // namespace velmaro
