#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/file_locations_rules.h"
#include "platform/program_directory.h"

namespace velmaro {
namespace {

// %APPDATA%\Velmaro: the user's own, roamed with the profile as settings are.
std::filesystem::path RoamingVelmaroFolder() {
    PWSTR roaming = nullptr;
    std::filesystem::path folder;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &roaming) == S_OK)
        folder = std::filesystem::path(roaming) / L"Velmaro";
    CoTaskMemFree(roaming);
    return folder;
}

}  // namespace

// A program installed for all users (Program Files, which users may not write) keeps
// each user's settings in %APPDATA%\Velmaro, and the administrator's beside the
// executable as the first settings.
SettingsLocation SettingsFileLocation() {
    const std::filesystem::path programDirectory = ProgramDirectory();
    const std::filesystem::path user = RoamingVelmaroFolder();
    if (user.empty()) return {programDirectory / "VIdorod.ini", {}};
    return ChooseSettingsLocation(programDirectory, user);
}

std::filesystem::path CityListFilePath() { return ProgramDirectory() / "mclist.dat"; }

}  // namespace velmaro
