/*
 * Checks the list of stations, a Windows-1251 file with one "code;name" line for each, and the
 * choices built on it. Loading tells three outcomes apart: a list, no file, and a file that exists
 * but cannot be read, which raises an error. The lookups take positions counted from zero and give
 * empty text outside the list. Resolving a code and filling the dialog both turn a stored index of
 * -1 into position 633. The last test holds the shipped list to what that default relies on.
 */
#include "stations/city_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "temp_home.h"
#include "text/windows1251.h"

namespace velmaro {
namespace {

class CityListTest : public TempHomeTest {
protected:
    std::filesystem::path ListPath() const { return Root() / "mclist.dat"; }
    void WriteList(const std::u16string& text) { WriteFile(ListPath(), ToWindows1251(text)); }
};

// One file and the codes and names expected from it, line by line. The name field labels the case
// in the test report.
struct EntryCase {
    const char* name;
    std::u16string file;
    std::vector<std::string> codes;
    std::vector<std::u16string> names;
};

class CityListEntries : public CityListTest, public testing::WithParamInterface<EntryCase> {};

TEST_P(CityListEntries, TakesCodeAndNameFromEachLine) {
    WriteList(GetParam().file);
    const auto list = LoadCityList(ListPath());
    ASSERT_TRUE(list.has_value());
    std::vector<std::string> codes;
    std::vector<std::u16string> names;
    // Positions are signed 32-bit numbers because -1 is a valid argument, so the size is cast to
    // match.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(list->Lines.size()); ++i) {
        codes.push_back(CodeAt(*list, i));
        names.push_back(NameAt(*list, i));
    }
    EXPECT_EQ(codes, GetParam().codes);
    EXPECT_EQ(names, GetParam().names);
}

// An empty line in the middle keeps its place as an empty entry, because dropping it would shift
// the positions stored for later stations. An empty file still gives a list, with no entries. The
// closing function names each case, and such names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, CityListEntries,
    testing::Values(
        EntryCase{"Plain",
                  u"27612;Москва\r\n26063;Санкт-Петербург",
                  {"27612", "26063"},
                  {u"Москва", u"Санкт-Петербург"}},
        EntryCase{"FinalLineBreakAddsNothing", u"1;a\r\n2;b\r\n", {"1", "2"}, {u"a", u"b"}},
        EntryCase{"NoSemicolon", u"27612\r\n", {"27612"}, {u""}},
        EntryCase{"ThreeFields", u"1;a;extra;more\r\n", {"1"}, {u"a"}},
        EntryCase{"LeadingSemicolon", u";a\r\n", {""}, {u"a"}},
        EntryCase{"EmptyMiddleLine", u"1;a\r\n\r\n3;c\r\n", {"1", "", "3"}, {u"a", u"", u"c"}},
        EntryCase{"BareLineFeeds", u"1;a\n2;b\n", {"1", "2"}, {u"a", u"b"}},
        EntryCase{"EmptyFile", u"", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CityListTest, PositionsOutsideTheListGiveEmptyText) {
    WriteList(u"1;a\r\n");
    const auto list = LoadCityList(ListPath());
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(CodeAt(*list, -1), "");
    EXPECT_EQ(CodeAt(*list, 1), "");
    EXPECT_EQ(NameAt(*list, 5), u"");
}

// A missing file is an ordinary result without a value. One that is there but unreadable raises an
// error whose text names the path.
TEST_F(CityListTest, MissingAndUnreadableFiles) {
    EXPECT_FALSE(LoadCityList(ListPath()).has_value());
    // A folder in the file's place exists but cannot be read as a file, also as root.
    std::filesystem::create_directory(ListPath());
    try {
        LoadCityList(ListPath());
        FAIL() << "no error raised";
    } catch (const CityListReadError& error) {
        EXPECT_NE(std::string(error.what()).find(ListPath().string()), std::string::npos);
    }
}

#ifndef _WIN32
// A list that cannot even be looked at is a read error, not a missing list: the
// user would otherwise get the default station and be told the file is missing.
TEST_F(CityListTest, AListThatCannotBeLookedAtIsAReadError) {
    const std::filesystem::path loop = Root() / "loop" / "mclist.dat";
    std::filesystem::create_directory(loop.parent_path());
    // The link's target is taken relative to its own folder, so it points to itself and the system
    // gives up following it, for root as well.
    std::filesystem::create_symlink("mclist.dat", loop);
    EXPECT_THROW(LoadCityList(loop), CityListReadError);
    if (geteuid() == 0) return;  // root searches any folder
    const std::filesystem::path closed = Root() / "closed" / "mclist.dat";
    std::filesystem::create_directory(closed.parent_path());
    WriteFile(closed, "27612;a\r\n");
    // Read permission without search permission lets the folder be listed but not its files be
    // looked at.
    std::filesystem::permissions(closed.parent_path(), std::filesystem::perms::owner_read);
    EXPECT_THROW(LoadCityList(closed), CityListReadError);
    EXPECT_THROW(ResolveStationCode(-1, closed), CityListReadError);
    // Gives the rights back so that the folder's contents can be deleted again.
    std::filesystem::permissions(closed.parent_path(), std::filesystem::perms::owner_all);
}
#endif

// Each code is 10000 plus the position, so a result shows which line was picked: "10633" can only
// come from position 633.
std::u16string NumberedList(int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        const std::string line = std::to_string(10000 + i) + ";st" + std::to_string(i) + "\r\n";
        text += std::u16string(line.begin(), line.end());
    }
    return text;
}

TEST_F(CityListTest, ResolveStationCode) {
    // With no list file the default code is returned whatever the index, even for 5.
    EXPECT_EQ(ResolveStationCode(-1, ListPath()), "27612");
    EXPECT_EQ(ResolveStationCode(5, ListPath()), "27612");

    WriteList(NumberedList(700));
    // With a list present, -1 means position 633. Other positions are used as given, and those
    // outside the list, such as 700 of 700 or -2, give an empty code.
    EXPECT_EQ(ResolveStationCode(-1, ListPath()), "10633");
    EXPECT_EQ(ResolveStationCode(0, ListPath()), "10000");
    EXPECT_EQ(ResolveStationCode(700, ListPath()), "");
    EXPECT_EQ(ResolveStationCode(-2, ListPath()), "");

    // 633 entries take positions 0 to 632, so the default falls just past the end and gives
    // nothing instead of some other station.
    WriteList(NumberedList(633));
    EXPECT_EQ(ResolveStationCode(-1, ListPath()), "");
}

TEST_F(CityListTest, StationChoicesForTheDialog) {
    // Without a list the dialog offers the default station alone and selects it, although the
    // stored index is 5.
    StationChoices missing = LoadStationChoices(5, ListPath());
    EXPECT_TRUE(missing.ListMissing);
    EXPECT_EQ(missing.Names, std::vector<std::u16string>{u"Москва"});
    EXPECT_EQ(missing.Selected, 0);

    WriteList(NumberedList(700));
    StationChoices choices = LoadStationChoices(-1, ListPath());
    EXPECT_FALSE(choices.ListMissing);
    ASSERT_EQ(choices.Names.size(), 700u);
    EXPECT_EQ(choices.Names[699], u"st699");
    EXPECT_EQ(choices.Selected, 633);
    EXPECT_EQ(LoadStationChoices(2, ListPath()).Selected, 2);
    // -1 in Selected means that no entry is chosen. In the argument the same number asks for the
    // default at 633.
    EXPECT_EQ(LoadStationChoices(700, ListPath()).Selected, -1);

    WriteList(NumberedList(633));
    EXPECT_EQ(LoadStationChoices(-1, ListPath()).Selected, -1);
}

// Works on the raw bytes first and on the loaded list afterwards, so a wrong encoding or line
// break is reported by its place in the file.
TEST(ShippedCityList, IsWindows1251WithCrLfAndMoscowAt633) {
    const std::string bytes = TempHomeTest::ReadFile(VELMARO_SHIPPED_CITY_LIST);
    ASSERT_FALSE(bytes.empty());
    std::size_t lines = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\n') {
            ++lines;
            ASSERT_TRUE(at > 0 && bytes[at - 1] == '\r') << "bare line feed at byte " << at;
        }
        // Cyrillic text saved as UTF-8 by mistake can contain this byte, for instance as the
        // second half of "И".
        ASSERT_NE(static_cast<unsigned char>(bytes[at]), 0x98u) << "byte 0x98 is unassigned";
    }
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    const auto list = LoadCityList(VELMARO_SHIPPED_CITY_LIST);
    ASSERT_TRUE(list.has_value());
    // The file ends with a line break, so its line feeds and its entries must be equal in number.
    EXPECT_EQ(list->Lines.size(), lines);
    // Position 633 is the default used when the stored index is -1, so adding or removing a line
    // above it would change the default station.
    EXPECT_EQ(list->Lines[633], u"27612;Москва");
    // A blank or malformed line would fail here, since each entry needs a code of five characters
    // and a name.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(list->Lines.size()); ++i) {
        const std::string code = CodeAt(*list, i);
        EXPECT_EQ(code.size(), 5u) << "entry " << i;
        EXPECT_FALSE(NameAt(*list, i).empty()) << "entry " << i;
    }
}

}  // namespace
}  // namespace velmaro
