/*
 * Puts the record, lock, log, cache and settings in one folder under the local application data.
 * Asking for the service folder or its log makes that folder and throws when it can't; asking for
 * the cache or settings folder only names it, and turns the same failure into an empty path.
 */
#include <string>

#include "own_service/own_service_folder.h"
#include "platform/known_folder_windows.h"

namespace velmaro {
namespace {

// %LOCALAPPDATA%\Velmaro: the user's own, on this machine (never roamed).
std::filesystem::path LocalVelmaroFolder() {
    const std::filesystem::path local = KnownFolder(FOLDERID_LocalAppData);
    if (local.empty())
        throw OwnServiceFolderError("the local application data folder is not known");
    return local / L"Velmaro";
}

}  // namespace

std::filesystem::path OwnServiceFolder() {
    const std::filesystem::path folder = LocalVelmaroFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Whether a folder stands there now decides, not the error from making it.
    if (!std::filesystem::is_directory(folder, error))
        throw OwnServiceFolderError("cannot make " + folder.string());
    return folder;
}

std::filesystem::path OwnServiceLogFile() { return OwnServiceFolder() / "forecast-service.log"; }

std::filesystem::path OwnServiceCacheFolder() { return OwnServiceConfigFolder(); }

std::filesystem::path OwnServiceConfigFolder() {
    try {
        return LocalVelmaroFolder();
    } catch (const OwnServiceFolderError&) {
        return {};
    }
}

}  // namespace velmaro
