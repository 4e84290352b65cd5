/*
 * Checks how file contents are replaced on Linux, and with it the INI writer, the lookup of the
 * configuration folder and the key that protects stored passwords. The replacement tests write
 * through ReplaceFileContents or IniFile and then look at mode, owner, links and leftovers. The
 * password tests depend on the order of their steps: ProtectSecret makes the key file when there
 * is none, and later steps damage or remove it.
 */
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file_io.h"
#include "platform/user_config_directory.h"
#include "settings/ini_file.h"
#include "settings/secret.h"
#include "settings/settings.h"
#include "temp_home.h"
#include "text/utf8.h"
#include "unprotect_secret.h"

namespace velmaro {
namespace {

// Counts direct entries, folders included, so a temporary left behind shows as one too many.
std::size_t FilesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

class FileReplaceTest : public TempHomeTest {
protected:
    std::filesystem::path IniPath() const { return Root() / "VIdorod.ini"; }

    // lstat describes a link itself and not its target, which lets callers see that a link
    // survived. The result holds the file type as well, hence the mask 07777 where only
    // permissions count.
    static mode_t ModeOf(const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(lstat(path.c_str(), &info), 0);
        return info.st_mode;
    }
};

TEST_F(FileReplaceTest, AReplacedFileKeepsItsMode) {
    // 0664 is a telling case: under a umask of 022 a newly created file would end up as 0644, so
    // the mode has to be carried over from the old file.
    for (const mode_t mode : {0600, 0640, 0664}) {
        WriteFile(IniPath(), "[a]\r\nk=1\r\n");
        chmod(IniPath().c_str(), mode);
        ASSERT_TRUE(ReplaceFileContents(IniPath(), "[a]\r\nk=2\r\n"));
        EXPECT_EQ(ModeOf(IniPath()) & 07777, mode);
        EXPECT_EQ(ReadFile(IniPath()), "[a]\r\nk=2\r\n");
    }
}

TEST_F(FileReplaceTest, AReplacedFileKeepsItsOwnerWhereTheUserMayKeepIt) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    WriteFile(IniPath(), "old");
    // A file newly made by root belongs to root, so another id here shows whether the old owner is
    // carried over.
    ASSERT_EQ(chown(IniPath().c_str(), 65534, 65534), 0);
    ASSERT_TRUE(ReplaceFileContents(IniPath(), "new"));
    struct stat info {};
    ASSERT_EQ(stat(IniPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
}

// A link is written through to its target, also a dangling one (the target is
// created) and one through a relative link chain; a loop is refused.
TEST_F(FileReplaceTest, ASymbolicLinkIsWrittenThroughToItsTarget) {
    const auto target = Root() / "home" / "real.ini";
    WriteFile(target, "[a]\r\nk=1\r\n");
    std::filesystem::create_symlink(target, IniPath());
    // A rename onto the link's own path would turn it into a plain file; the checks below want the
    // link kept and the text in its target.
    IniFile(IniPath()).WriteString(u"a", u"k", u"2");
    EXPECT_TRUE(S_ISLNK(ModeOf(IniPath())));
    EXPECT_EQ(ReadFile(target), "[a]\r\nk=2\r\n");
}

TEST_F(FileReplaceTest, ADanglingLinkGetsItsTargetCreated) {
    std::filesystem::create_directories(Root() / "store");
    // Each relative name is resolved from the folder of its own link: VIdorod.ini leads to
    // store/middle.ini, and from there "real.ini" means store/real.ini, not a file directly under
    // the root.
    std::filesystem::create_symlink("store/middle.ini", IniPath());
    std::filesystem::create_symlink("real.ini", Root() / "store" / "middle.ini");
    IniFile(IniPath()).WriteString(u"a", u"k", u"2");
    EXPECT_TRUE(S_ISLNK(ModeOf(IniPath())));
    EXPECT_EQ(ReadFile(Root() / "store" / "real.ini"), "[a]\r\nk=2\r\n");
}

TEST_F(FileReplaceTest, ALinkLoopIsRefusedAndLeftAsItIs) {
    std::filesystem::create_symlink(IniPath().filename(), IniPath());
    EXPECT_FALSE(ReplaceFileContents(IniPath(), "[a]\r\n"));
    EXPECT_TRUE(S_ISLNK(ModeOf(IniPath())));
}

TEST_F(FileReplaceTest, ANewFileFollowsTheUmaskAndLeavesNoTemporary) {
    // The umask belongs to the whole process, so the old value is put back right after the write.
    // With 022 the usual request for 0666 gives 0644.
    const mode_t previous = umask(022);
    IniFile(IniPath()).WriteString(u"a", u"k", u"1");
    umask(previous);
    EXPECT_EQ(ModeOf(IniPath()) & 07777, 0644u);
    // One entry is the new file and the other was there before; a temporary left behind would make
    // three.
    EXPECT_EQ(FilesIn(Root()), 2u);
}

class UserConfigDirectoryTest : public TempHomeTest {
protected:
    void TearDown() override {
        setenv("HOME", (Root() / "home").c_str(), 1);
        TempHomeTest::TearDown();
    }
};

TEST_F(UserConfigDirectoryTest, WithoutHomeOrConfigHomeTheAccountsHomeIsUsed) {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(UserConfigDirectory(), std::filesystem::path(account->pw_dir) / ".config");
    // A relative HOME counts as none, since the folder it names would change with the current
    // directory.
    setenv("HOME", "relative/folder", 1);
    EXPECT_EQ(UserConfigDirectory(), std::filesystem::path(account->pw_dir) / ".config");
}

class PasswordKeyTest : public TempHomeTest {
protected:
    std::filesystem::path KeyFolder() const { return ConfigHome() / "velmaro"; }
};

TEST_F(PasswordKeyTest, ADamagedKeyIsNamedAndNeverReplacedUnasked) {
    std::filesystem::create_directories(KeyFolder());
    // An empty file and one of five bytes are both damage. Neither may be replaced silently: a new
    // key could not open passwords sealed with the old one.
    for (const std::string& damaged : {std::string(), std::string(5, 'k')}) {
        WriteFile(KeyFolder() / "password.key", damaged);
        try {
            ProtectSecret(u"secret");
            FAIL() << "no error raised";
        } catch (const SecretError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(PathText(KeyFolder() / "password.key")), std::string::npos);
            EXPECT_NE(message.find("delete it"), std::string::npos);
        }
        EXPECT_EQ(ReadFile(KeyFolder() / "password.key"), damaged);
    }
    // Following the advice works: with the file gone a fresh key is made, and the secret survives
    // the round trip.
    std::filesystem::remove(KeyFolder() / "password.key");
    const std::u16string stored = ProtectSecret(u"secret");
    EXPECT_EQ(UnprotectSecret(stored), u"secret");
    EXPECT_EQ(FilesIn(KeyFolder()), 1u);  // the key alone, no temporary beside it
}

// Each reason a stored password cannot be read is told with the file to deal with,
// and a password that cannot be sealed leaves VIdorod.ini as it was.
TEST_F(PasswordKeyTest, AnUnreadablePasswordIsExplainedAndNothingIsHalfSaved) {
    // The advice depends on the state of the key, so the test takes three stages in order: no key,
    // a sound key, a damaged one.
    const std::filesystem::path ini = Root() / "VIdorod.ini";
    const std::u16string key = FromUtf8(PathText(KeyFolder() / "password.key"));
    EXPECT_NE(UnreadablePasswordAdvice(ini).find(u"Не найден ключ"), std::u16string::npos);
    EXPECT_NE(UnreadablePasswordAdvice(ini).find(key), std::u16string::npos);

    // Called only for its side effect, a usable key. The trouble must then lie in the stored
    // password, so the advice has to name the INI file.
    ProtectSecret(u"makes the key");
    const std::u16string foreign = UnreadablePasswordAdvice(ini);
    EXPECT_NE(foreign.find(FromUtf8(PathText(ini))), std::u16string::npos);

    WriteFile(KeyFolder() / "password.key", "damaged");
    const std::u16string damaged = UnreadablePasswordAdvice(ini);
    EXPECT_NE(damaged.find(key), std::u16string::npos);
    EXPECT_NE(damaged.find(u"Удалите этот файл"), std::u16string::npos);

    const std::string before = "[settings]\r\nsConn=1\r\nproxy=old\r\n";
    WriteFile(ini, before);
    Settings settings;
    settings.ConnectionMode = ConnectionKind::Proxy;
    settings.ProxyHost = u"new";
    settings.ProxyPassword = u"secret";
    // The key is still damaged, so sealing the password throws. The mode and the host could be
    // written without it, but the unchanged text shows that nothing is saved in part.
    EXPECT_THROW(WriteSettings(ini, settings), SecretError);
    EXPECT_EQ(ReadFile(ini), before);
}

}  // namespace
}  // namespace velmaro
