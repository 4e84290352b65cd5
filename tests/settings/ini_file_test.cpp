/*
 * Checks the INI reader and writer on files whose exact bytes the tests lay down or compare.
 * Reading is tried with missing, padded, quoted, overlong and non-numeric entries, and the
 * caller's default shows when nothing usable was found. Writing is checked against the whole
 * resulting file, so a change to a neighbouring line shows as well. The last tests cover writes
 * that must be refused or made harmless. Each test works in the folder given by Root().
 */
#include "settings/ini_file.h"

#include <filesystem>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_io.h"
#include "temp_home.h"

namespace velmaro {
namespace {

class IniFileTest : public TempHomeTest {
protected:
    std::filesystem::path IniPath() const { return Root() / "VIdorod.ini"; }
};

TEST_F(IniFileTest, MissingFileOrKeyGivesTheDefault) {
    IniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString(u"settings", u"proxy", u"dflt"), u"dflt");
    EXPECT_EQ(ini.ReadInteger(u"settings", u"sConn", 1), 1);
    // The object made before the file existed must see the file written now. The section is
    // present this time and only the key is absent.
    WriteFile(IniPath(), "[settings]\r\nother=1\r\n");
    EXPECT_EQ(ini.ReadString(u"settings", u"proxy", u"dflt"), u"dflt");
}

TEST_F(IniFileTest, ReadsPaddedQuotedAndMixedCaseEntries) {
    // Each line tries one rule: blanks around names and values are dropped, one matching pair of
    // quotes is removed with the blanks inside kept, unlike quotes stay, and the first of two
    // equal keys wins. The escaped bytes are "Москва" in Windows-1251.
    WriteFile(IniPath(),
              "; a comment\r\n"
              "  [ Settings ]  \r\n"
              "  Proxy  =  host.example  \r\n"
              "plogin=\"  quoted  \"\r\n"
              "pport='81'\r\n"
              "mixed=\"a'\r\n"
              "empty=\r\n"
              "not a key line\r\n"
              "proxy=second\r\n"
              "[pr]\r\n"
              "STNAME=\xcc\xee\xf1\xea\xe2\xe0\r\n"
              "[settings]\r\n"
              "late=1\r\n");
    IniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString(u"SETTINGS", u"proxy", u""), u"host.example");
    EXPECT_EQ(ini.ReadString(u"settings", u"plogin", u""), u"  quoted  ");
    EXPECT_EQ(ini.ReadString(u"settings", u"pport", u""), u"81");
    EXPECT_EQ(ini.ReadString(u"settings", u"mixed", u""), u"\"a'");
    // A key that is present with no value gives empty text, not the default.
    EXPECT_EQ(ini.ReadString(u"settings", u"empty", u"dflt"), u"");
    EXPECT_EQ(ini.ReadString(u"pr", u"stname", u""), u"Москва");
    // Only the first section of a name is searched.
    EXPECT_EQ(ini.ReadString(u"settings", u"late", u"dflt"), u"dflt");
}

TEST_F(IniFileTest, CutsLongValuesTo2047Characters) {
    WriteFile(IniPath(), "[s]\r\nk=" + std::string(3000, 'x') + "\r\n");
    EXPECT_EQ(IniFile(IniPath()).ReadString(u"s", u"k", u"").size(), 2047u);
}

struct IntegerCase {
    std::string stored;
    std::int32_t expected;
};

// Inherits the fixture's folder and path and adds the parameter, so each number is tried on a file
// of its own.
class IniIntegerTest : public IniFileTest, public testing::WithParamInterface<IntegerCase> {};

TEST_P(IniIntegerTest, ReadsWholeNumbersOrTheDefault) {
    WriteFile(IniPath(), "[settings]\r\nsConn=" + GetParam().stored + "\r\n");
    EXPECT_EQ(IniFile(IniPath()).ReadInteger(u"settings", u"sConn", 99), GetParam().expected)
        << GetParam().stored;
}

// 99 marks the default. A number followed by other text, as in "12mm", is refused whole, not read
// as 12, and 2147483648 is one above the 32-bit range. The lowest value is written as a
// subtraction because 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Numbers, IniIntegerTest,
    testing::Values(IntegerCase{"0", 0}, IntegerCase{"2", 2}, IntegerCase{"7", 7},
                    IntegerCase{"-1", -1}, IntegerCase{"+3", 3}, IntegerCase{" 5 ", 5},
                    IntegerCase{"abc", 99}, IntegerCase{"", 99}, IntegerCase{"12mm", 99},
                    IntegerCase{"-", 99}, IntegerCase{"2147483647", 2147483647},
                    IntegerCase{"-2147483648", -2147483647 - 1}, IntegerCase{"2147483648", 99}));

// A replaced line is written anew with the caller's spelling and without padding, so "  SCONN = 2
// " becomes "sConn=1". A new key goes after the last filled line of its section, above the blank
// line, and a new section goes to the end.
TEST_F(IniFileTest, WritingKeepsEveryOtherLineByteForByte) {
    const std::string before =
        "; hand-edited\r\n"
        "[Settings]\r\n"
        "  SCONN = 2  \r\n"
        "unknown=keep me\r\n"
        "\r\n"
        "[other]\r\n"
        "x = 1\r\n";
    WriteFile(IniPath(), before);
    IniFile ini(IniPath());
    ini.WriteString(u"settings", u"sConn", u"1");
    ini.WriteString(u"settings", u"proxy", u"p");
    ini.WriteString(u"other", u"y", u"2");
    ini.WriteString(u"pr", u"stname", u"Москва");
    EXPECT_EQ(ReadFile(IniPath()),
              "; hand-edited\r\n"
              "[Settings]\r\n"
              "sConn=1\r\n"
              "unknown=keep me\r\n"
              "proxy=p\r\n"
              "\r\n"
              "[other]\r\n"
              "x = 1\r\n"
              "y=2\r\n"
              "[pr]\r\n"
              "stname=\xcc\xee\xf1\xea\xe2\xe0\r\n");
}

// The bare line feed after [a] also becomes CR LF, so the whole file ends up with one kind of line
// break.
TEST_F(IniFileTest, AFileWithoutFinalLineBreakGetsOne) {
    WriteFile(IniPath(), "[a]\nk=1");
    IniFile(IniPath()).WriteString(u"a", u"j", u"2");
    EXPECT_EQ(ReadFile(IniPath()), "[a]\r\nk=1\r\nj=2\r\n");
}

// As the profile functions do, a write-protected file is refused, also for root,
// rather than replaced by a writable one.
TEST_F(IniFileTest, AWriteProtectedFileIsRefusedByNameAndLeftIntact) {
    WriteFile(IniPath(), "[settings]\r\nsConn=2\r\n");
    const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                          std::filesystem::perms::others_read;
    std::filesystem::permissions(IniPath(), readOnly);
    IniFile ini(IniPath());
    // A try block instead of EXPECT_THROW, because the message must name the file.
    try {
        ini.WriteString(u"settings", u"sConn", u"1");
        FAIL() << "no error raised";
    } catch (const IniWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + PathText(IniPath()));
    }
    EXPECT_EQ(ReadFile(IniPath()), "[settings]\r\nsConn=2\r\n");
    // The file must still be write-protected afterwards, which a replacement by a fresh file could
    // have undone.
    EXPECT_EQ(
        std::filesystem::status(IniPath()).permissions() & std::filesystem::perms::owner_write,
        std::filesystem::perms::none);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Root()),
                            std::filesystem::directory_iterator()),
              2);  // home and the file: no temporary left behind
}

// Without the line breaks the value collapses to "x[pr]stan=5" on one line. Kept, they would add a
// section and a key that the next read takes for real settings, hence the read of stan that must
// give its default.
TEST_F(IniFileTest, LineBreaksInAValueNeverStartLinesOfTheirOwn) {
    IniFile ini(IniPath());
    ini.WriteString(u"settings", u"proxy", u"x\r\n[pr]\r\nstan=5\n");
    EXPECT_EQ(ReadFile(IniPath()), "[settings]\r\nproxy=x[pr]stan=5\r\n");
    EXPECT_EQ(ini.ReadInteger(u"pr", u"stan", -1), -1);
}

// The writer may create the file but not the folder above it.
TEST_F(IniFileTest, AWriteIntoAMissingFolderFails) {
    IniFile ini(Root() / "missing" / "VIdorod.ini");
    EXPECT_THROW(ini.WriteInteger(u"settings", u"sConn", 1), IniWriteError);
}

}  // namespace
}  // namespace velmaro
