#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

// A fresh folder per test, with HOME and XDG_CONFIG_HOME pointing into it, so no test
// touches the real home directory, key file or autostart entry. Both are set back
// afterwards, so later tests of the process never see a deleted folder.
class TempHomeTest : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("velmaro-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(root_ / "home");
        homeBefore_ = Variable("HOME");
        configHomeBefore_ = Variable("XDG_CONFIG_HOME");
        SetVariable("HOME", (root_ / "home").string());
        SetVariable("XDG_CONFIG_HOME", (root_ / "home" / ".config").string());
    }

    void TearDown() override {
        SetVariable("HOME", homeBefore_);
        SetVariable("XDG_CONFIG_HOME", configHomeBefore_);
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
    static std::optional<std::string> Variable(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }

    // No value removes the variable.
    static void SetVariable(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
        _putenv_s(name, value ? value->c_str() : "");
#else
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
#endif
    }

    std::filesystem::path root_;
    std::optional<std::string> homeBefore_;
    std::optional<std::string> configHomeBefore_;
};
