#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmaro {

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadBytes(const std::filesystem::path& path);

// Writes a temporary file beside path, flushes it to the disk and renames it over
// path, so readers see the old contents or the new ones, never a torn or empty file.
// An existing file keeps its mode and owner; a symbolic link is written through to
// its target. False when any step fails, and for a file the user may not write
// (write-protected), which is left as it is.
bool ReplaceFileContents(const std::filesystem::path& path, const std::string& contents);

// The path as UTF-8 text, for messages.
std::string PathText(const std::filesystem::path& path);

}  // namespace velmaro
