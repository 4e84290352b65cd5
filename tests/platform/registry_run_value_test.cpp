/*
 * Checks that autostart on Windows sets and removes the `raveru` value under the Run key while the
 * user's real key stays as it was. The fixture puts a scratch key in place of HKEY_CURRENT_USER
 * and creates a Run key in it, so ApplyAutoStart and the reading helpers all work on the scratch.
 * One test starts a copy of this program, which adopts the scratch key through the environment and
 * registers itself.
 */
#include <windows.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/autostart.h"
#include "platform/program_directory.h"
#include "scratch_current_user.h"

namespace velmaro {
namespace {

struct RunValue {
    DWORD type = 0;
    std::wstring data;  // with its terminating null, as stored
};

// Gives nothing both when the key cannot be opened and when the value is missing; RunKeyExists
// tells the two apart.
std::optional<RunValue> ReadRunValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    RunValue value;
    DWORD size = 0;
    // The first call has no buffer and only asks for the type and the size in bytes; the second
    // fills the string. A path of 10 characters in quotes takes (10 + 2 + 1) * 2 = 26 bytes, so 13
    // elements.
    LONG result = RegQueryValueExW(key, L"raveru", nullptr, &value.type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        value.data.resize(size / sizeof(wchar_t));
        result = RegQueryValueExW(key, L"raveru", nullptr, &value.type,
                                  reinterpret_cast<BYTE*>(value.data.data()), &size);
    }
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return std::nullopt;
    return value;
}

bool RunKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The values under the user's real Run key, read before any scratch key is in place.
std::wstring RealRunValues() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return L"(none)";
    std::wstring values;
    wchar_t name[512];
    for (DWORD i = 0;; ++i) {
        // Set anew for each call, because RegEnumValueW overwrites it with the length of the name
        // found. Left at that, a longer next name would not fit and would end the list early.
        DWORD length = 512;
        if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        values += std::wstring(name, length) + L";";
    }
    RegCloseKey(key);
    return values;
}

class RunValueTest : public testing::Test {
protected:
    void SetUp() override {
        // Read first: with the scratch key in place, HKEY_CURRENT_USER no longer leads to the real
        // one.
        realBefore_ = RealRunValues();
        scratch_ = std::make_unique<ScratchCurrentUser>();
        CreateRunKey();
    }
    void TearDown() override {
        // The scratch key has to go before the second reading, or the comparison would look at the
        // scratch values.
        scratch_.reset();
        EXPECT_EQ(RealRunValues(), realBefore_) << "the user's real Run key changed";
    }

private:
    std::wstring realBefore_;
    std::unique_ptr<ScratchCurrentUser> scratch_;
};

TEST_F(RunValueTest, SetsTheQuotedPathWithItsNullAndRemovesIt) {
    ApplyAutoStart(true);
    const auto value = ReadRunValue();
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    // The quotes keep a path with spaces in one piece when the value is run as a command line.
    EXPECT_EQ(value->data, L"\"" + ExecutablePath().wstring() + L"\"" + std::wstring(1, L'\0'));

    ApplyAutoStart(false);
    EXPECT_FALSE(ReadRunValue().has_value());
    EXPECT_NO_THROW(ApplyAutoStart(false));
}

// Runs only inside the copy started by the next test: registers that copy.
TEST(RunValueFromCopy, RegisterThisExecutable) {
    if (!std::getenv("VELMARO_REGISTER_THIS_EXECUTABLE")) GTEST_SKIP() << "helper for the copy";
    // A fatal check, so that a failure returns here: the next call writes to whatever
    // HKEY_CURRENT_USER leads to.
    ASSERT_TRUE(ScratchCurrentUser::AdoptFromEnvironment())
        << "no scratch key: refusing the real one";
    ApplyAutoStart(true);
}

TEST_F(RunValueTest, APathWithSpacesIsRegisteredWhole) {
    const auto folder = std::filesystem::temp_directory_path() / L"Velmaro test folder";
    std::filesystem::create_directories(folder);
    const auto copy = folder / L"velmaro tests copy.exe";
    std::filesystem::copy_file(ExecutablePath(), copy,
                               std::filesystem::copy_options::overwrite_existing);

    // Held in a string that can be modified, as CreateProcessW may write into its command line.
    // The filter keeps the copy from running this test and starting yet another copy.
    std::wstring command = L"\"" + copy.wstring() + L"\" --gtest_filter=RunValueFromCopy.*";
    // Set only around the start: the child gets its own copy of the environment, and this process
    // must not run the helper itself.
    SetEnvironmentVariableW(L"VELMARO_REGISTER_THIS_EXECUTABLE", L"1");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    SetEnvironmentVariableW(L"VELMARO_REGISTER_THIS_EXECUTABLE", nullptr);
    // After a timeout the exit code reads STILL_ACTIVE, which is not 0, so a hanging copy fails
    // the check below.
    WaitForSingleObject(process.hProcess, 60'000);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);

    const auto value = ReadRunValue();
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->data, L"\"" + copy.wstring() + L"\"" + std::wstring(1, L'\0'));
    // With an error_code remove_all reports failure without throwing, so a file still in use does
    // not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST_F(RunValueTest, AMissingRunKeyIsNeverCreated) {
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, kRunKey), ERROR_SUCCESS);
    try {
        ApplyAutoStart(true);
        FAIL() << "no error raised";
    } catch (const AutoStartError& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'raveru'");
    }
    EXPECT_FALSE(RunKeyExists());
    // Without a Run key there is nothing to remove: switching off succeeds and does not create the
    // key either.
    EXPECT_NO_THROW(ApplyAutoStart(false));
    EXPECT_FALSE(RunKeyExists());
}

}  // namespace
}  // namespace velmaro
