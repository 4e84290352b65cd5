#include <windows.h>
#include <string>

#include "platform/file_access.h"

namespace velmaro {

bool MayWrite(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return (attributes & FILE_ATTRIBUTE_READONLY) == 0;
    // A folder's access list decides, which only a try tells: a file of a name of
    // its own, removed as it is closed.
    const std::filesystem::path probe =
        path / (L"velmaro-write-test-" + std::to_wstring(GetCurrentProcessId()) + L".tmp");
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

}  // namespace velmaro
