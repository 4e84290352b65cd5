#pragma once

#include <filesystem>

#include "platform/file_access.h"

namespace velmaro {

// Flushes a folder's entries to the disk, so that a rename into it survives a power
// cut. Failures are ignored: the data itself is flushed already.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace velmaro
