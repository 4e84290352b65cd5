// Holds the program's INI reader and writer against the system's profile functions
// on the same sequences of writes and reads.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/ini_file.h"
#include "temp_home.h"
#include "text/utf8.h"

namespace velmaro {
namespace {

// wchar_t is 16 bits wide on Windows, so copying unit by unit keeps the text intact, surrogate
// pairs included.
std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
std::u16string Narrow16(const std::wstring& text) {
    return std::u16string(text.begin(), text.end());
}

// Passed as the default to both readers. It tells an absent key from one with an empty value, and
// its leading control character keeps it from matching a value used in these tests.
const std::u16string kMissing = u"\x01missing";

// The text is taken up to the first zero character. The buffer holds 4095 characters and the
// terminator, so a longer value would come back cut.
std::u16string SystemRead(const std::filesystem::path& file, std::u16string_view section,
                          std::u16string_view key) {
    wchar_t buffer[4096] = {};
    GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(kMissing).c_str(),
                             buffer, 4096, file.wstring().c_str());
    return Narrow16(buffer);
}

void SystemWrite(const std::filesystem::path& file, std::u16string_view section,
                 std::u16string_view key, std::u16string_view value) {
    // ASSERT leaves only this helper. The calling test goes on with the failure recorded.
    ASSERT_TRUE(WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(),
                                           Wide(value).c_str(), file.wstring().c_str()));
}

struct Write {
    std::u16string section, key, value;
};

struct Query {
    std::u16string section, key;
};

// Keeps two files side by side, one written by the program and one by the system. A test may give
// both the same starting bytes, applies the same writes to both and then compares bytes, values or
// both.
class IniDifferentialTest : public TempHomeTest {
protected:
    std::filesystem::path Ours() const { return Root() / "ours.ini"; }
    std::filesystem::path Theirs() const { return Root() / "theirs.ini"; }

    // Tests that skip this begin with neither file present, so the first write has to create each
    // of them.
    void Start(const std::string& bytes) {
        WriteFile(Ours(), bytes);
        WriteFile(Theirs(), bytes);
    }

    // One IniFile serves the whole sequence, and each write goes to both files before the next, so
    // the two pass through the same states.
    void Apply(const std::vector<Write>& writes) {
        IniFile ours(Ours());
        for (const Write& w : writes) {
            ours.WriteString(w.section, w.key, w.value);
            SystemWrite(Theirs(), w.section, w.key, w.value);
        }
    }

    // Each side reads both files; all four readings agree.
    void ExpectSameValues(const std::vector<Query>& queries) {
        for (const Query& q : queries) {
            // The system's reading of its own file is the yardstick for the other three.
            const std::u16string expected = SystemRead(Theirs(), q.section, q.key);
            // A new reader for each call, so nothing remembered from an earlier read or write can
            // hide what is in the file.
            const auto ours = [&](const std::filesystem::path& file) {
                return IniFile(file).ReadString(q.section, q.key, kMissing);
            };
            // UTF-8 keeps Cyrillic text legible in the failure messages.
            const std::string where = ToUtf8(q.section + u"/" + q.key);
            EXPECT_EQ(ToUtf8(ours(Theirs())), ToUtf8(expected)) << where << ": we read theirs";
            EXPECT_EQ(ToUtf8(SystemRead(Ours(), q.section, q.key)), ToUtf8(expected))
                << where << ": they read ours";
            EXPECT_EQ(ToUtf8(ours(Ours())), ToUtf8(expected)) << where << ": we read ours";
        }
    }
};

// Covers the creation of the file and of both sections, an empty value and Cyrillic text. The last
// two queries ask for a key and a section that do not exist, where both sides must return the
// marker.
TEST_F(IniDifferentialTest, AFileWrittenFromScratchIsByteIdentical) {
    Apply({{u"settings", u"sConn", u"2"},
           {u"settings", u"proxy", u"proxy.local"},
           {u"settings", u"pport", u"3128"},
           {u"settings", u"plogin", u"Иван"},
           {u"settings", u"ppass", u""},
           {u"settings", u"autoload", u"1"},
           {u"pr", u"stan", u"633"},
           {u"pr", u"stname", u"Москва"}});
    EXPECT_EQ(ReadFile(Ours()), ReadFile(Theirs()));
    ExpectSameValues({{u"settings", u"sConn"},
                      {u"settings", u"plogin"},
                      {u"settings", u"ppass"},
                      {u"pr", u"stname"},
                      {u"pr", u"none"},
                      {u"none", u"stan"}});
}

// The writes replace a line, add a key to a section in the middle, add one to the last section and
// open a new section. Byte equality therefore also fixes where each new line goes.
TEST_F(IniDifferentialTest, ReplacementNewKeysAndNewSectionsInAnOrdinaryFile) {
    Start("[settings]\r\nsConn=1\r\nproxy=old\r\n[pr]\r\nstan=5\r\n");
    Apply({{u"settings", u"proxy", u"new"},
           {u"settings", u"plogin", u"user"},
           {u"pr", u"stname", u"Москва"},
           {u"extra", u"k", u"v"}});
    EXPECT_EQ(ReadFile(Ours()), ReadFile(Theirs()));
    ExpectSameValues({{u"settings", u"proxy"},
                      {u"settings", u"plogin"},
                      {u"pr", u"stname"},
                      {u"extra", u"k"},
                      {u"pr", u"stan"}});
}

// Only values are compared here, not bytes, so the two writers may differ in the spelling of the
// key they leave on the line.
TEST_F(IniDifferentialTest, MixedCaseFindsTheSameEntries) {
    Start("[Settings]\r\nSCONN=2\r\n[PR]\r\nStName=\xcc\xee\xf1\xea\xe2\xe0\r\n");
    Apply({{u"settings", u"sconn", u"7"}, {u"pr", u"STNAME", u"Тверь"}});
    ExpectSameValues({{u"SETTINGS", u"sConn"}, {u"pr", u"stname"}, {u"Pr", u"StName"}});
}

TEST_F(IniDifferentialTest, PaddedQuotedAndEmptyValuesReadAlike) {
    // Lines that are not plain key=value: padding, matched and unlike quotes, a single quote mark,
    // a line without an equals sign and a section name with blanks in its brackets.
    Start(
        "[settings]\r\n"
        "  proxy  =  host.example  \r\n"
        "plogin=\"  quoted  \"\r\n"
        "pport='81'\r\n"
        "mixed=\"a'\r\n"
        "empty=\r\n"
        "lonequote=\"\r\n"
        "\r\n"
        "not a key line\r\n"
        "[ pr ]\r\n"
        "stname = \xcc\xee\xf1\xea\xe2\xe0 \r\n");
    // The last query uses the line without an equals sign as a key. No outcome is laid down for
    // it, only that both sides agree.
    ExpectSameValues({{u"settings", u"proxy"},
                      {u"settings", u"plogin"},
                      {u"settings", u"pport"},
                      {u"settings", u"mixed"},
                      {u"settings", u"empty"},
                      {u"settings", u"lonequote"},
                      {u"pr", u"stname"},
                      {u"settings", u"not a key line"}});
    // Writing into a hand-edited file: values agree even where the bytes differ.
    Apply({{u"settings", u"empty", u"filled"}, {u"pr", u"stan", u"-1"}});
    ExpectSameValues({{u"settings", u"empty"}, {u"pr", u"stan"}, {u"settings", u"proxy"}});
}

// Where no new file can be made beside the settings (simulated by a folder in the
// way of the temporary file), the file is written in place, as the system does.
TEST_F(IniDifferentialTest, WhereNoFileCanBeAddedTheFileIsWrittenInPlace) {
    Start("[settings]\r\nsConn=1\r\n");
    // The folder has to bear the very name of the writer's temporary file: the settings path with
    // ".tmp" and the process number, such as ours.ini.tmp1234. The += operator appends to the file
    // name, where /= would start a new path element.
    std::filesystem::path blocked = Ours();
    blocked += L".tmp" + std::to_wstring(GetCurrentProcessId());
    std::filesystem::create_directory(blocked);
    Apply({{u"settings", u"sConn", u"2"}, {u"pr", u"stan", u"5"}});
    EXPECT_EQ(ReadFile(Ours()), ReadFile(Theirs()));
    ExpectSameValues({{u"settings", u"sConn"}, {u"pr", u"stan"}});
    // remove() takes away only an empty folder, so it would throw if something had been left
    // inside.
    std::filesystem::remove(blocked);
}

}  // namespace
}  // namespace velmaro
