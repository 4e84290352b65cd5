#pragma once

#include <filesystem>

namespace velmaro {

// Whether the user may write the file or folder. Root goes by its write bits, not
// by its privilege: a write-protected settings file is the user's word, as the
// read-only attribute is on Windows.
bool MayWrite(const std::filesystem::path& path);

// Flushes a folder's entries to the disk, so that a rename into it survives a power
// cut. Failures are ignored: the data itself is flushed already.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace velmaro
