#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <string>

#include "own_service/own_service_folder.h"

namespace velmaro {
namespace {

// %LOCALAPPDATA%\Velmaro: the user's own, on this machine (never roamed).
std::filesystem::path LocalVelmaroFolder() {
    PWSTR local = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local) != S_OK) {
        CoTaskMemFree(local);
        throw OwnServiceFolderError("the local application data folder is not known");
    }
    const std::filesystem::path folder = std::filesystem::path(local) / L"Velmaro";
    CoTaskMemFree(local);
    return folder;
}

}  // namespace

std::filesystem::path OwnServiceFolder() {
    const std::filesystem::path folder = LocalVelmaroFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error))
        throw OwnServiceFolderError("cannot make " + folder.string());
    return folder;
}

std::filesystem::path OwnServiceLogFile() { return OwnServiceFolder() / "forecast-service.log"; }

std::filesystem::path OwnServiceConfigFolder() {
    try {
        return LocalVelmaroFolder();
    } catch (const OwnServiceFolderError&) {
        return {};
    }
}

}  // namespace velmaro
