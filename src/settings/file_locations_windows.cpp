/*
 * Both files stand beside the program; the second part of the settings location stays empty.
 */
#include "settings/file_locations.h"
#include "settings/program_directory.h"

namespace velmaro {

SettingsLocation SettingsFileLocation() { return {ProgramDirectory() / "VIdorod.ini", {}}; }

std::filesystem::path CityListFilePath() { return ProgramDirectory() / "mclist.dat"; }

}  // namespace velmaro
