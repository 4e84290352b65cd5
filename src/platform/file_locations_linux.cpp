#include "build_config.h"
#include "platform/file_locations_rules.h"
#include "platform/program_directory.h"
#include "platform/user_config_directory.h"

namespace velmaro {

// An administrator's settings for every user of the machine (a conffile of the
// Debian package), read while a user has none of their own.
constexpr const char* kAdministratorDefaults = "/etc/velmaro/VIdorod.ini";

SettingsLocation SettingsFileLocation() {
    const std::filesystem::path programDirectory = ProgramDirectory();
    try {
        return ChooseSettingsLocation(programDirectory, UserConfigDirectory() / "velmaro",
                                      kAdministratorDefaults);
    } catch (const UserConfigDirectoryError&) {
        // Without a home folder only the program's own folder is left.
        return {programDirectory / kSettingsFileName, {}};
    }
}

std::filesystem::path CityListFilePath() {
    const std::filesystem::path program = ProgramDirectory();
    return ChooseCityListPath(program, (program / build::kDataFromProgram).lexically_normal());
}

}  // namespace velmaro
