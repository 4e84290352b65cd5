// The INI reader on any file, and a write then read: the value comes back, no other
// key changes, every line ends in CR LF and no temporary file is left.
#include <fstream>

#include "fuzz_support.h"
#include "platform/file_io.h"
#include "settings/ini_file.h"
#include "text/windows1251.h"

namespace {

// Reads arbitrary file text through the INI reader, then writes one value made from the input's
// tail and checks the reading, the raw bytes and the folder. The helper here folds any byte to a
// letter or digit, so section and key names hold no INI syntax, and gives "k" for no bytes. The
// value is first reduced to a form that survives a round trip.
std::string Name(std::string_view bytes) {
    std::string name;
    for (const char c : bytes)
        name.push_back("abcdefghijklmnopqrstuvwxyz0123456789"[static_cast<unsigned char>(c) % 36]);
    return name.empty() ? std::string("k") : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path folder = ScratchFolder() / "ini";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "VIdorod.ini";
    // Input: file text, then after the last NUL a section byte, a key byte and the value.
    const std::string_view input = Bytes(data, size);
    // The last NUL is the divider, so the file text may hold NULs itself. Without one the whole
    // input is file text, and the section becomes "sk", the key "kk" and the value empty.
    const std::size_t cut = input.rfind('\0');
    const std::string_view fileText = cut == std::string_view::npos ? input : input.substr(0, cut);
    const std::string_view tail =
        cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << fileText;

    velmaro::IniFile ini(path);
    // The results are dropped; these calls only exercise the reader on the arbitrary text.
    for (const auto* key : {u"sConn", u"proxy", u"stan", u"stname"}) {
        ini.ReadString(u"settings", key, u"");
        ini.ReadInteger(u"pr", key, -1);
    }

    // The byte 'a' is 97, which leaves 25 modulo 36 and gives "sz". A two-character name can never
    // equal "other", so the witness read below stays independent of the write.
    const std::string section = "s" + Name(tail.substr(0, std::min<std::size_t>(tail.size(), 1)));
    const std::string key = "k" + Name(tail.size() > 1 ? tail.substr(1, 1) : std::string_view());
    std::string value(tail.size() > 2 ? tail.substr(2) : std::string_view());
    // Keep to what reads back unchanged: no line breaks, no padding, no enclosing quotes.
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    const auto isPadding = [](char c) { return c == ' ' || (c >= '\t' && c <= '\f'); };
    value = value.substr(0, velmaro::IniFile::kMaxValueLength);
    // Each step can expose work for another: "a " in double quotes loses its closing quote, which
    // leaves a trailing space for the next round to trim. Removing one quote is enough to break
    // the pair.
    for (bool changed = true; changed;) {
        const std::size_t before = value.size();
        while (!value.empty() && isPadding(value.front())) value.erase(0, 1);
        while (!value.empty() && isPadding(value.back())) value.pop_back();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value.pop_back();
        changed = value.size() != before;
    }
    const std::u16string wide = velmaro::ToWideText(value);

    // Taken before the write for comparison afterwards; the default also reveals a witness key
    // that appears from nowhere.
    const std::u16string otherBefore = ini.ReadString(u"other", u"witness", u"(none)");
    const std::u16string sectionWide = velmaro::ToWideText(section);
    const std::u16string keyWide = velmaro::ToWideText(key);
    try {
        ini.WriteString(sectionWide, keyWide, wide);
    } catch (const velmaro::IniWriteError&) {
        FUZZ_CHECK(false);
    }
    // The expected value makes the same trip through Windows-1251 as the file's text.
    FUZZ_CHECK(ini.ReadString(sectionWide, keyWide, u"(none)") ==
               velmaro::ToWideText(velmaro::ToWindows1251(wide)));
    FUZZ_CHECK(ini.ReadString(u"other", u"witness", u"(none)") == otherBefore);
    const auto written = velmaro::ReadBytes(path);
    FUZZ_CHECK(written.has_value());
    for (std::size_t at = written->find('\n'); at != std::string::npos;
         at = written->find('\n', at + 1))
        FUZZ_CHECK(at > 0 && (*written)[at - 1] == '\r');
    FUZZ_CHECK(written->ends_with("\r\n"));
    // Exactly one entry may remain, the INI file itself. The folder is kept between inputs, so a
    // leftover would go on being noticed.
    FUZZ_CHECK(std::distance(std::filesystem::directory_iterator(folder),
                             std::filesystem::directory_iterator()) == 1);
    return 0;
}
