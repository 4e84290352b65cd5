#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "settings/autostart.h"
#include "settings/desktop_exec.h"
#include "settings/file_io.h"
#include "settings/program_directory.h"
#include "temp_home.h"

namespace velmaro {
namespace {

// Undoes the desktop entry escaping the way a launcher does: string escapes first,
// then "%%", then the quoting rules of one argument.
std::string LaunchedPath(const std::string& execValue) {
    std::string unescaped;
    for (std::size_t i = 0; i < execValue.size(); ++i) {
        if (execValue[i] == '\\' && i + 1 < execValue.size()) {
            const char next = execValue[++i];
            unescaped.push_back(next == 'n'   ? '\n'
                                : next == 't' ? '\t'
                                : next == 'r' ? '\r'
                                : next == 's' ? ' '
                                              : next);
        } else if (execValue[i] == '%' && i + 1 < execValue.size() && execValue[i + 1] == '%') {
            unescaped.push_back('%');
            ++i;
        } else {
            unescaped.push_back(execValue[i]);
        }
    }
    EXPECT_TRUE(unescaped.size() >= 2 && unescaped.front() == '"' && unescaped.back() == '"');
    std::string path;
    for (std::size_t i = 1; i + 1 < unescaped.size(); ++i) {
        if (unescaped[i] == '\\') ++i;
        path.push_back(unescaped[i]);
    }
    return path;
}

class DesktopExecTest : public testing::TestWithParam<std::string> {};

TEST_P(DesktopExecTest, StartsThatVeryFile) {
    EXPECT_EQ(LaunchedPath(DesktopExecValue(GetParam())), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Paths, DesktopExecTest,
                         testing::Values("/usr/bin/velmaro", "/home/a b/My Apps/velmaro",
                                         "/opt/\"quoted\"/it's/velmaro", "/tmp/$HOME/`x`/v",
                                         "/tmp/100%/%f/v", "/tmp/back\\slash/v",
                                         "/tmp/Погода/velmaro"));

TEST(DesktopExecValue, EscapesAsTheDesktopEntryRulesRequire) {
    EXPECT_EQ(DesktopExecValue("/a b/$x%"), "\"/a b/\\\\$x%%\"");
}

class AutoStartTest : public TempHomeTest {
protected:
    std::filesystem::path Entry() const { return ConfigHome() / "autostart" / "raveru.desktop"; }
};

TEST_F(AutoStartTest, SetsAndRemovesTheEntry) {
    ApplyAutoStart(true);
    const std::string text = ReadFile(Entry());
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=Velmaro\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=" + DesktopExecValue(PathText(ExecutablePath())) + "\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nIcon=velmaro\n"), std::string::npos);
    EXPECT_NE(text.find("\nComment="), std::string::npos);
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
    WriteFile(ConfigHome() / "autostart", "a file where the folder should be");
    try {
        ApplyAutoStart(true);
        FAIL() << "no error raised";
    } catch (const AutoStartError& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'raveru'");
    }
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
