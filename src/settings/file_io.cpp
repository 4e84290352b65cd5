/*
 * Reads whole files and replaces them through a temporary file beside the target, with failures
 * reported in the return value.
 */
#include "settings/file_io.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace velmaro {

std::optional<std::string> ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // An empty file gives empty text, so callers can tell it from one that cannot be read.
    if (!file) return std::nullopt;
    // A read error (a folder in the file's place, an I/O failure) surfaces as an
    // exception from the stream buffer.
    try {
        std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (file.bad()) return std::nullopt;
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool ReplaceFileContents(const std::filesystem::path& path, const std::string& contents) {
    // In the target's own folder, so that the rename stays within one file system.
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        file.flush();
        if (!file) {
            // Windows does not remove a file that is still open. For the same reason the block
            // ends, closing the stream, before the rename.
            file.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace velmaro
