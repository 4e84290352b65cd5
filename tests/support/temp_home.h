#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// A fresh folder per test, with HOME, XDG_CONFIG_HOME, XDG_STATE_HOME and
// XDG_RUNTIME_DIR pointing into it, so no test touches the real home directory, key
// file, autostart entry or the user's own forecast service. All are set back
// afterwards, so later tests of the process never see a deleted folder.
class TempHomeTest : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("velmaro-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(root_ / "home");
        std::filesystem::create_directories(RuntimeDir());
        std::filesystem::permissions(RuntimeDir(), std::filesystem::perms::owner_all);
        for (const auto& [name, value] : Variables()) {
            before_.emplace_back(name, Variable(name));
            SetVariable(name, value);
        }
    }

    void TearDown() override {
        for (const auto& [name, value] : before_) SetVariable(name, value);
        before_.clear();
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path ConfigHome() const { return root_ / "home" / ".config"; }
    std::filesystem::path StateHome() const { return root_ / "home" / ".local" / "state"; }
    // The private runtime folder, mode 0700 as systemd makes it.
    std::filesystem::path RuntimeDir() const { return root_ / "home" / "runtime"; }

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
    std::vector<std::pair<const char*, std::string>> Variables() const {
        return {{"HOME", (root_ / "home").string()},
                {"XDG_CONFIG_HOME", ConfigHome().string()},
                {"XDG_STATE_HOME", StateHome().string()},
                {"XDG_CACHE_HOME", (root_ / "home" / ".cache").string()},
                {"XDG_RUNTIME_DIR", RuntimeDir().string()}};
    }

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
    std::vector<std::pair<const char*, std::optional<std::string>>> before_;
};
