#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

// A fresh folder per test, with HOME and XDG_CONFIG_HOME pointing into it, so no test
// touches the real home directory, key file or autostart entry.
class TempHomeTest : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("velmaro-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(root_ / "home");
        SetVariable("HOME", (root_ / "home").string());
        SetVariable("XDG_CONFIG_HOME", (root_ / "home" / ".config").string());
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path ConfigHome() const { return root_ / "home" / ".config"; }

public:
    static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << bytes;
    }

    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    static void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
        _putenv_s(name, value.c_str());
#else
        setenv(name, value.c_str(), 1);
#endif
    }

    std::filesystem::path root_;
};
