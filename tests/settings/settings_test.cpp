/*
 * Checks how the settings structure maps to the INI file and back. A test fills the structure or
 * lays down the file's bytes, calls ReadSettings or WriteSettings, and compares fields or the
 * exact file. Defaults stand in for absent or non-numeric entries, while an entry that is present
 * but empty stays empty. The password has its own path: it is protected on writing, and a stored
 * one that cannot be opened is carried over until it is replaced.
 */
#include "settings/settings.h"

#include <string>

#include <gtest/gtest.h>

#include "temp_home.h"

namespace velmaro {
namespace {

class SettingsTest : public TempHomeTest {
protected:
    std::filesystem::path IniPath() const { return Root() / "VIdorod.ini"; }
};

TEST_F(SettingsTest, DefaultsWithoutAFile) {
    const Settings settings = ReadSettings(IniPath());
    EXPECT_EQ(settings.ConnectionMode, ConnectionKind::Direct);
    EXPECT_EQ(settings.ProxyHost, u"");
    EXPECT_EQ(settings.ProxyPort, u"");
    EXPECT_EQ(settings.ProxyLogin, u"");
    EXPECT_EQ(settings.ProxyPassword, u"");
    EXPECT_FALSE(settings.AutoStart);
    // -1 means that no station has been chosen by position, and it goes with the default name
    // below.
    EXPECT_EQ(settings.StationIndex, -1);
    EXPECT_EQ(settings.StationName, u"Москва");
}

// Fixes the order of sections and keys and the form of each value: the mode as a number, the
// switch as 1, the name in Windows-1251. An empty password is written as a bare "ppass=" without
// the marker.
TEST_F(SettingsTest, AFileWrittenFromScratchHoldsBothSectionsInOrder) {
    Settings settings;
    settings.ConnectionMode = ConnectionKind::Proxy;
    settings.ProxyHost = u"proxy.local";
    settings.ProxyPort = u"3128";
    settings.ProxyLogin = u"user";
    settings.AutoStart = true;
    settings.StationIndex = 633;
    WriteSettings(IniPath(), settings);
    EXPECT_EQ(ReadFile(IniPath()),
              "[settings]\r\n"
              "sConn=2\r\n"
              "proxy=proxy.local\r\n"
              "pport=3128\r\n"
              "plogin=user\r\n"
              "ppass=\r\n"
              "autoload=1\r\n"
              "[pr]\r\n"
              "stan=633\r\n"
              "stname=\xcc\xee\xf1\xea\xe2\xe0\r\n");
    EXPECT_EQ(ReadSettings(IniPath()), settings);
}

// Picks values that a careless round trip would change: a negative index, an empty name that must
// not turn back into the default, and a password with quotes and an equals sign.
TEST_F(SettingsTest, EveryFieldRoundTrips) {
    Settings settings;
    settings.ConnectionMode = ConnectionKind::Direct;
    settings.ProxyHost = u"10.0.0.1";
    settings.ProxyPort = u"8080";
    settings.ProxyLogin = u"Иван";
    settings.ProxyPassword = u"пароль \"с\" = кавычками";
    settings.StationIndex = -1;
    settings.StationName = u"";
    WriteSettings(IniPath(), settings);
    EXPECT_EQ(ReadSettings(IniPath()), settings);
}

TEST_F(SettingsTest, ThePasswordNeverReachesTheFileInClear) {
    Settings settings;
    settings.ProxyPassword = u"s3cret-Pa55";
    WriteSettings(IniPath(), settings);
    const std::string file = ReadFile(IniPath());
    EXPECT_EQ(file.find("s3cret"), std::string::npos);
    EXPECT_NE(file.find("ppass=velmaro-protected:"), std::string::npos);
    EXPECT_EQ(ReadSettings(IniPath()).ProxyPassword, u"s3cret-Pa55");
}

// The empty stname is read as empty text, unlike the missing one above that gives "Москва".
TEST_F(SettingsTest, NonNumbersReadAsTheDefaults) {
    WriteFile(IniPath(), "[settings]\r\nsConn=abc\r\nautoload=x\r\n[pr]\r\nstan=y\r\nstname=\r\n");
    const Settings settings = ReadSettings(IniPath());
    EXPECT_EQ(settings.ConnectionMode, ConnectionKind::Direct);
    EXPECT_FALSE(settings.AutoStart);
    EXPECT_EQ(settings.StationIndex, -1);
    EXPECT_EQ(settings.StationName, u"");
}

// Text without the marker is taken for the password itself, so a file with a plain entry goes on
// working.
TEST_F(SettingsTest, AnUnmarkedPasswordReadsAsItStands) {
    WriteFile(IniPath(), "[settings]\r\nppass=plain\r\n");
    EXPECT_EQ(ReadSettings(IniPath()).ProxyPassword, u"plain");
}

// A stored password this user cannot open (a lost key, another user's file) stays
// in the file until the user types a new one.
TEST_F(SettingsTest, AnUnreadableStoredPasswordIsKeptUntilANewOneIsTyped) {
    // The marker is right but the content cannot be opened, which stands for a value protected
    // under another key.
    const std::string unreadable =
        "ppass=velmaro-protected:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    WriteFile(IniPath(), "[settings]\r\n" + unreadable + "\r\n");
    Settings settings = ReadSettings(IniPath());
    EXPECT_EQ(settings.ProxyPassword, u"");
    EXPECT_TRUE(settings.KeepStoredProxyPassword);

    // Changes a field other than the password. The flag set by the read travels in the structure
    // and tells the write to leave the stored line alone.
    settings.ProxyHost = u"proxy";
    WriteSettings(IniPath(), settings);
    // Searching with the line break attached shows that nothing was added to the end of the value.
    EXPECT_NE(ReadFile(IniPath()).find(unreadable + "\r\n"), std::string::npos);

    // The flag is still set in this structure, so a password that has been filled in must take
    // precedence over it.
    settings.ProxyPassword = u"new";
    WriteSettings(IniPath(), settings);
    EXPECT_EQ(ReadFile(IniPath()).find(unreadable), std::string::npos);
    const Settings reread = ReadSettings(IniPath());
    EXPECT_EQ(reread.ProxyPassword, u"new");
    // The new value can be opened, so a fresh read has nothing left to preserve.
    EXPECT_FALSE(reread.KeepStoredProxyPassword);
}

}  // namespace
}  // namespace velmaro
