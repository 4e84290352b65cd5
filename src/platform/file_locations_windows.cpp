#include "platform/file_locations.h"
#include "platform/program_directory.h"

namespace velmaro {

SettingsLocation SettingsFileLocation() { return {ProgramDirectory() / "VIdorod.ini", {}}; }

std::filesystem::path CityListFilePath() { return ProgramDirectory() / "mclist.dat"; }

}  // namespace velmaro
