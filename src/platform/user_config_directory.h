#pragma once

#include <filesystem>
#include <stdexcept>

namespace velmaro {

class UserConfigDirectoryError : public std::runtime_error {
public:
    UserConfigDirectoryError();
};

// $HOME when it is an absolute path, else the password database's home folder.
// Throws UserConfigDirectoryError when no home is known.
std::filesystem::path UserHomeDirectory();

// $XDG_CONFIG_HOME when it is an absolute path, else .config in the user's home:
// $HOME when it is absolute, else the password database's. Never the working folder:
// throws UserConfigDirectoryError when no home is known.
std::filesystem::path UserConfigDirectory();

}  // namespace velmaro
