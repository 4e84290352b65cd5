/*
 * Finds the executable through the kernel's /proc/self/exe link; a failed read gives an empty
 * path.
 */
#include <array>
#include <unistd.h>

#include "platform/program_directory.h"

namespace velmaro {

std::filesystem::path ExecutablePath() {
    std::array<char, 4096> buffer{};
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return {};
    // readlink writes no terminating zero, so the returned length bounds the text.
    return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

}  // namespace velmaro
