#pragma once

#include <filesystem>

#include "platform/file_access.h"

namespace velmaro {

// Flushes a folder's entries to the disk, so that a rename into it survives a power
// cut. Failures are ignored: the data itself is flushed already.
void SyncFolder(const std::filesystem::path& folder);

// What a folder is to this user, looked at without following a link.
struct FolderOfThisUser {
    bool ours = false;            // a real folder (not a link) that this user owns
    bool closedToOthers = false;  // and nobody else may read, write or enter it
};
FolderOfThisUser LookAtFolder(const std::filesystem::path& folder);

}  // namespace velmaro
