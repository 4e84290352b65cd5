#pragma once

#include <filesystem>

namespace velmaro {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path UserConfigDirectory();

}  // namespace velmaro
