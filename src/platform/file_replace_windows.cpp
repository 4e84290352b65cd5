#include <windows.h>
#include <filesystem>
#include <string>

#include "platform/file_io.h"

namespace velmaro {
namespace {

bool WriteWhole(HANDLE file, const std::string& contents) {
    DWORD written = 0;
    const bool ok =
        contents.empty() ||
        (WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
         written == contents.size());
    return ok && SetEndOfFile(file) && FlushFileBuffers(file);
}

bool WriteInPlace(const std::filesystem::path& path, const std::string& contents) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = WriteWhole(file, contents);
    return CloseHandle(file) && ok;
}

}  // namespace

bool ReplaceFileContents(const std::filesystem::path& path, const std::string& contents) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return false;

    std::filesystem::path temporary = path;
    temporary += L".tmp" + std::to_wstring(GetCurrentProcessId());
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // A folder where the user may change the file but not add one (an
        // administrator's grant on the file alone): written in place, as the
        // system's profile functions do.
        return exists && GetLastError() == ERROR_ACCESS_DENIED && WriteInPlace(path, contents);
    }
    bool ok = WriteWhole(file, contents);
    ok = CloseHandle(file) && ok;
    // ReplaceFileW keeps the old file's attributes and access rights.
    ok = ok && (exists ? ReplaceFileW(path.c_str(), temporary.c_str(), nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                       : MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH));
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

}  // namespace velmaro
