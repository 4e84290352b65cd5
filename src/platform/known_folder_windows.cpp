/*
 * Asks the shell for a folder, creating it if missing, and turns a failed call into an empty path.
 */
#include "platform/known_folder_windows.h"

namespace velmaro {

std::filesystem::path KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR found = nullptr;
    std::filesystem::path folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &found) == S_OK) folder = found;
    // The shell allocates the string and the caller frees it, also after a failure; freeing null
    // does nothing.
    CoTaskMemFree(found);
    return folder;
}

}  // namespace velmaro
