/*
 * Checks where settings and the city list are looked for on Linux when the program folder is
 * writable and when it is not. ChooseSettingsLocation gives a file to read and save and, where one
 * applies, a file of defaults; both go on to ReadSettings and WriteSettings, so the tests can
 * follow a value from the defaults into the user's own file. The fixture builds an installed tree
 * below the temporary root. Order matters in the tests: files are put into the program folder
 * before it is protected.
 */
#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/file_locations_rules.h"
#include "settings/settings.h"
#include "temp_home.h"

namespace velmaro {
namespace {

// A program folder, a user configuration folder and an installed data folder.
class FileLocationsTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        std::filesystem::create_directories(Program());
        std::filesystem::create_directories(Data());
    }

    // Write permission comes back before the base class's teardown, as an ordinary user cannot
    // delete files from a folder of mode 0555.
    void TearDown() override {
        chmod(Program().c_str(), 0755);
        TempHomeTest::TearDown();
    }

    std::filesystem::path Program() const { return Root() / "usr" / "lib" / "velmaro"; }
    std::filesystem::path Data() const { return Root() / "usr" / "share" / "velmaro"; }
    std::filesystem::path UserFile() const { return ConfigHome() / "velmaro" / "VIdorod.ini"; }
    // Takes away writing but keeps reading and searching, so files inside can still be read while
    // none can be added. This binds ordinary users; root passes such mode bits.
    void ProtectProgramFolder() const { chmod(Program().c_str(), 0555); }
};

TEST_F(FileLocationsTest, AWritableProgramFolderKeepsTheSettingsBesideTheProgram) {
    const SettingsLocation location = ChooseSettingsLocation(Program(), ConfigHome() / "velmaro");
    // The folder is still empty: the file need not exist to be chosen.
    EXPECT_EQ(location.file, Program() / "VIdorod.ini");
    EXPECT_TRUE(location.defaults.empty());
}

// Saving needs a new file in the folder, so a writable file in a protected folder
// only gives the defaults, and a protected file in a writable folder is refused.
TEST_F(FileLocationsTest, AWritableFileInAProtectedFolderGivesTheDefaults) {
    WriteFile(Program() / "VIdorod.ini", "[pr]\r\nstan=5\r\n");
    ProtectProgramFolder();
    const SettingsLocation location = ChooseSettingsLocation(Program(), ConfigHome() / "velmaro");
    EXPECT_EQ(location.file, UserFile());
    EXPECT_EQ(location.defaults, Program() / "VIdorod.ini");
    // The user has no file yet, so station 5 comes from the defaults. After 6 is saved the
    // defaults still say 5 and are passed again, yet 6 is read: the user's file wins.
    Settings settings = ReadSettings(location.file, location.defaults);
    EXPECT_EQ(settings.StationIndex, 5);
    settings.StationIndex = 6;
    EXPECT_NO_THROW(WriteSettings(location.file, settings, location.defaults));
    EXPECT_EQ(ReadSettings(location.file, location.defaults).StationIndex, 6);
}

TEST_F(FileLocationsTest, AProtectedFileInAWritableFolderIsRefusedOnSaving) {
    WriteFile(Program() / "VIdorod.ini", "[pr]\r\nstan=5\r\n");
    // The folder's permission alone would let a rename replace this file, so the refusal has to
    // come from respect for the file's own mode.
    chmod((Program() / "VIdorod.ini").c_str(), 0444);
    const SettingsLocation location = ChooseSettingsLocation(Program(), ConfigHome() / "velmaro");
    EXPECT_EQ(location.file, Program() / "VIdorod.ini");
    Settings settings = ReadSettings(location.file, location.defaults);
    settings.StationIndex = 6;
    EXPECT_ANY_THROW(WriteSettings(location.file, settings, location.defaults));
    // The failed save leaves both places alone: the old text stays, and no user file is started in
    // its stead.
    EXPECT_EQ(ReadFile(Program() / "VIdorod.ini"), "[pr]\r\nstan=5\r\n");
    EXPECT_FALSE(std::filesystem::exists(UserFile()));
}

TEST_F(FileLocationsTest, AProtectedProgramFolderSendsTheSettingsToTheUsersConfiguration) {
    ProtectProgramFolder();
    const SettingsLocation location = ChooseSettingsLocation(Program(), ConfigHome() / "velmaro");
    EXPECT_EQ(location.file, UserFile());
    EXPECT_TRUE(location.defaults.empty());

    Settings settings;
    settings.StationIndex = 7;
    WriteSettings(location.file, settings, location.defaults);
    EXPECT_EQ(ReadSettings(location.file, location.defaults).StationIndex, 7);
    EXPECT_FALSE(std::filesystem::exists(Program() / "VIdorod.ini"));
}

// An administrator's settings for every user (/etc/velmaro/VIdorod.ini on a
// packaged install) are the first settings of a user with none of their own; a file
// beside the program comes first.
TEST_F(FileLocationsTest, TheAdministratorsSettingsAreTheDefaultsOfAProtectedProgram) {
    const std::filesystem::path administrators = Root() / "etc" / "velmaro" / "VIdorod.ini";
    std::filesystem::create_directories(administrators.parent_path());
    WriteFile(administrators, "[settings]\r\nsConn=2\r\nproxy=office-proxy\r\npport=3128\r\n");
    ProtectProgramFolder();
    SettingsLocation location =
        ChooseSettingsLocation(Program(), ConfigHome() / "velmaro", administrators);
    EXPECT_EQ(location.file, UserFile());
    EXPECT_EQ(location.defaults, administrators);
    Settings settings = ReadSettings(location.file, location.defaults);
    EXPECT_EQ(settings.ProxyHost, u"office-proxy");
    settings.StationIndex = 4;
    WriteSettings(location.file, settings, location.defaults);
    // The save went to the user's file; the shared one must stay the same to the byte, since other
    // users start from it too.
    EXPECT_EQ(ReadFile(administrators),
              "[settings]\r\nsConn=2\r\nproxy=office-proxy\r\npport=3128\r\n");
    EXPECT_EQ(ReadSettings(location.file, location.defaults).StationIndex, 4);

    // The folder is opened just long enough to place the file and then protected again; left
    // writable, it would itself become the place for the settings.
    chmod(Program().c_str(), 0755);
    WriteFile(Program() / "VIdorod.ini", "[pr]\r\nstan=5\r\n");
    ProtectProgramFolder();
    // Both candidates for the defaults exist now, so this shows which one takes precedence.
    location = ChooseSettingsLocation(Program(), ConfigHome() / "velmaro", administrators);
    EXPECT_EQ(location.defaults, Program() / "VIdorod.ini");
}

TEST_F(FileLocationsTest, SettingsBesideAProtectedProgramAreTheDefaultsUntilTheUserSaves) {
    WriteFile(Program() / "VIdorod.ini",
              "[settings]\r\nsConn=2\r\nproxy=site-proxy\r\nextra=kept\r\n");
    chmod((Program() / "VIdorod.ini").c_str(), 0444);
    ProtectProgramFolder();
    const SettingsLocation location = ChooseSettingsLocation(Program(), ConfigHome() / "velmaro");
    EXPECT_EQ(location.file, UserFile());
    EXPECT_EQ(location.defaults, Program() / "VIdorod.ini");

    Settings settings = ReadSettings(location.file, location.defaults);
    EXPECT_EQ(settings.ConnectionMode, ConnectionKind::Proxy);
    EXPECT_EQ(settings.ProxyHost, u"site-proxy");
    settings.StationIndex = 3;
    WriteSettings(location.file, settings, location.defaults);
    const std::string saved = ReadFile(UserFile());
    // The first save starts from the text of the defaults, so even a key like `extra`, which the
    // test never sets, reaches the user's file together with the new stan=3. Writing only the
    // changed values would lose it.
    EXPECT_NE(saved.find("extra=kept\r\n"), std::string::npos);
    EXPECT_NE(saved.find("stan=3\r\n"), std::string::npos);
    EXPECT_EQ(ReadFile(Program() / "VIdorod.ini"),
              "[settings]\r\nsConn=2\r\nproxy=site-proxy\r\nextra=kept\r\n");
    // From now on the user's own file counts, not the defaults.
    WriteFile(Program() / "VIdorod.ini", "");
    EXPECT_EQ(ReadSettings(location.file, location.defaults).StationIndex, 3);
}

TEST_F(FileLocationsTest, TheCityListBesideTheProgramElseTheInstalledOne) {
    EXPECT_EQ(ChooseCityListPath(Program(), Data()),
              Program() / "mclist.dat");  // neither: named for the message
    // The installed list is created first and the one beside the program second, so the last check
    // has both present and shows which wins.
    WriteFile(Data() / "mclist.dat", "27612;Москва\r\n");
    EXPECT_EQ(ChooseCityListPath(Program(), Data()), Data() / "mclist.dat");
    WriteFile(Program() / "mclist.dat", "27612;Москва\r\n");
    EXPECT_EQ(ChooseCityListPath(Program(), Data()), Program() / "mclist.dat");
}

}  // namespace
}  // namespace velmaro
