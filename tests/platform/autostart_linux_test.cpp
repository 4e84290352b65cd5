/*
 * Checks on Linux that a generated desktop entry starts exactly the program it names, and that
 * switching autostart on and off writes and removes such an entry below the configuration folder.
 * The entry tests go through the real `gio` tool: a small script plays the program and reports
 * through a file the path it was started by. The autostart tests compare the written file with
 * AutostartDesktopEntry for the running executable, and the last test ties ProgramDirectory to
 * that same path.
 */
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/autostart.h"
#include "platform/desktop_entry.h"
#include "platform/file_io.h"
#include "platform/program_directory.h"
#include "temp_home.h"

namespace velmaro {
namespace {

// GLib reads and launches each entry as a desktop session would: the program
// started must be the very file, and once it is gone the entry must be skipped
// (for a path with "%", started through env, only TryExec tells that).
class DesktopEntryTest : public TempHomeTest, public testing::WithParamInterface<std::string> {};

TEST_P(DesktopEntryTest, StartsThatVeryFileAndNothingOnceItIsGone) {
    if (std::system("command -v gio >/dev/null") != 0) GTEST_SKIP() << "no gio";
    const std::filesystem::path program = Root() / GetParam();
    std::filesystem::create_directories(program.parent_path());
    // The script writes under a temporary name and then renames, so the file waited for below
    // appears only with its full content.
    WriteFile(program,
              "#!/bin/sh\nprintf %s \"$0\" > \"$VELMARO_LAUNCHED.new\"\n"
              "mv \"$VELMARO_LAUNCHED.new\" \"$VELMARO_LAUNCHED\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::filesystem::path entry = Root() / "entry.desktop";
    const std::filesystem::path launched = Root() / "launched";
    WriteFile(entry, AutostartDesktopEntry(PathText(program)));
    setenv("VELMARO_LAUNCHED", launched.c_str(), 1);
    // Only the entry's plain path passes through the shell; the awkward program path is read from
    // the entry, so shell quoting cannot hide a mistake in it.
    const std::string launch = "gio launch '" + PathText(entry) + "' 2>/dev/null";
    ASSERT_EQ(std::system(launch.c_str()), 0) << ReadFile(entry);
    // gio may return before the script has run, so the result is awaited for up to 100 * 50 ms,
    // five seconds.
    for (int i = 0; i < 100 && !std::filesystem::exists(launched); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadFile(launched), PathText(program));

    std::filesystem::remove(program);
    EXPECT_NE(std::system(launch.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, DesktopEntryTest,
                         testing::Values("velmaro", "a b/My Apps/velmaro",
                                         "\"quoted\"/it's/velmaro", "$HOME/`x`/v", "100%/%f/v",
                                         "back\\slash/v", "tab\there/v", "Погода/velmaro"));

class AutoStartTest : public TempHomeTest {
protected:
    std::filesystem::path Entry() const { return ConfigHome() / "autostart" / "raveru.desktop"; }
};

TEST_F(AutoStartTest, SetsAndRemovesTheEntry) {
    ApplyAutoStart(true);
    const std::string text = ReadFile(Entry());
    EXPECT_EQ(text, AutostartDesktopEntry(PathText(ExecutablePath())));
    // What desktops read it with accepts it.
    if (std::system("command -v desktop-file-validate >/dev/null") == 0) {
        EXPECT_EQ(std::system(("desktop-file-validate '" + PathText(Entry()) + "'").c_str()), 0);
    }

    ApplyAutoStart(false);
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    EXPECT_NO_THROW(ApplyAutoStart(false));
}

TEST_F(AutoStartTest, AnUnwritableAutostartFolderFailsWhenSetting) {
    std::filesystem::create_directories(ConfigHome());
    // A plain file under the folder's name blocks the entry even for root, whom permission bits
    // would not stop.
    WriteFile(ConfigHome() / "autostart", "a file where the folder should be");
    try {
        ApplyAutoStart(true);
        FAIL() << "no error raised";
    } catch (const AutoStartError& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'raveru'");
    }
    // No entry can exist below a plain file, so switching off has nothing to do and succeeds.
    EXPECT_NO_THROW(ApplyAutoStart(false));
}

TEST(ProgramDirectory, IsTheExecutablesFolderWithItsSeparator) {
    const std::string directory = PathText(ProgramDirectory());
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), '/');
    EXPECT_EQ(directory + PathText(ExecutablePath().filename()), PathText(ExecutablePath()));
    EXPECT_TRUE(std::filesystem::exists(ExecutablePath()));
}

}  // namespace
}  // namespace velmaro
