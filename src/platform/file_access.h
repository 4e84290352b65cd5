#pragma once

#include <filesystem>

namespace velmaro {

// Whether the user may write the file or folder. Root goes by its write bits, not
// by its privilege: a write-protected settings file is the user's word, as the
// read-only attribute is on Windows. On Windows a folder is tried: a file made in it
// and removed again, which its access list decides.
bool MayWrite(const std::filesystem::path& path);

}  // namespace velmaro
