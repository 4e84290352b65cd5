#include "platform/file_locations_rules.h"
#include "platform/known_folder_windows.h"
#include "platform/program_directory.h"

namespace velmaro {

// A program installed for all users (Program Files, which users may not write) keeps
// each user's settings in %APPDATA%\Velmaro, and the administrator's beside the
// executable as the first settings.
SettingsLocation SettingsFileLocation() {
    const std::filesystem::path programDirectory = ProgramDirectory();
    // %APPDATA%: the user's own, roamed with the profile as settings are.
    const std::filesystem::path roaming = KnownFolder(FOLDERID_RoamingAppData);
    if (roaming.empty()) return {programDirectory / kSettingsFileName, {}};
    return ChooseSettingsLocation(programDirectory, roaming / L"Velmaro");
}

std::filesystem::path CityListFilePath() { return ProgramDirectory() / "mclist.dat"; }

}  // namespace velmaro
