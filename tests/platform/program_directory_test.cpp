/*
 * Compares ExecutablePath and ProgramDirectory on Windows with what GetModuleFileNameW reports for
 * the running test program.
 */
#include "platform/program_directory.h"

#include <windows.h>
#include <string>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

TEST(ProgramDirectoryOnWindows, IsTheModulesFolderWithItsBackslash) {
    wchar_t module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::wstring path(module, length);
    EXPECT_EQ(ExecutablePath().wstring(), path);
    const std::wstring directory = ProgramDirectory().wstring();
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), L'\\');
    EXPECT_EQ(directory, path.substr(0, path.find_last_of(L'\\') + 1));
}

}  // namespace
}  // namespace velmaro
