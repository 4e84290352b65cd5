#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/types.h>
#include <vector>

// The processes whose command line holds `text` (a test's scratch folder, say), as
// /proc lists them; zombies are left out, being ended already.
inline std::vector<pid_t> ProcessesMentioning(const std::string& text) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream commandFile(entry.path() / "cmdline", std::ios::binary);
        const std::string command{std::istreambuf_iterator<char>(commandFile),
                                  std::istreambuf_iterator<char>()};
        std::ifstream statFile(entry.path() / "stat");
        std::string pid, comm, state;
        statFile >> pid >> comm >> state;
        if (state != "Z" && command.find(text) != std::string::npos)
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}
