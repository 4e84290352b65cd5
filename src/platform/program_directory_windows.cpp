/*
 * Asks Windows for the running program's path, giving an empty one when that fails or the path
 * does not fit the buffer.
 */
#include <windows.h>
#include <array>

#include "platform/program_directory.h"

namespace velmaro {

std::filesystem::path ExecutablePath() {
    std::array<wchar_t, MAX_PATH> buffer{};
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::filesystem::path(std::wstring(buffer.data(), length));
}

}  // namespace velmaro
