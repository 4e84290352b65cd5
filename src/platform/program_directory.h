#pragma once

#include <filesystem>

namespace velmaro {

// The running executable's full path.
std::filesystem::path ExecutablePath();

// The executable's directory with its trailing separator, where VIdorod.ini and
// mclist.dat are looked up; empty when the path holds no separator.
std::filesystem::path ProgramDirectory();

}  // namespace velmaro
