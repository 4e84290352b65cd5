#pragma once

#include <windows.h>
#include <filesystem>
#include <knownfolders.h>
#include <shlobj.h>

namespace velmaro {

// One of the user's known folders (FOLDERID_LocalAppData, FOLDERID_RoamingAppData),
// made when missing; empty when Windows does not know it.
std::filesystem::path KnownFolder(REFKNOWNFOLDERID id);

}  // namespace velmaro
