/*
 * Cuts the executable's path just after its last separator, so an unknown, empty executable path
 * gives an empty directory.
 */
#include "platform/program_directory.h"

namespace velmaro {

std::filesystem::path ProgramDirectory() {
    const auto text = ExecutablePath().native();
    const auto separator = text.find_last_of(std::filesystem::path::preferred_separator);
    if (separator == decltype(text)::npos) return {};
    return std::filesystem::path(text.substr(0, separator + 1));
}

}  // namespace velmaro
