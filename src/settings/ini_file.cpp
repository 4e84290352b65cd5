#include "settings/ini_file.h"

#include <optional>
#include <system_error>
#include <vector>

#include "platform/file_io.h"
#include "text/lines.h"
#include "text/white_space.h"
#include "text/windows1251.h"

namespace velmaro {
namespace {

using Lines = std::vector<std::string>;

// The file's lines as strings of their own, which the writer edits in place.
Lines OwnedLines(const std::string& bytes) {
    const auto views = SplitLines(bytes, LineBreaks::LfOptionalCr);
    return Lines(views.begin(), views.end());
}

// Case folding of Windows-1251 text: ASCII and Cyrillic letters.
char Fold(char c) {
    // Where char is signed, the Cyrillic bytes are negative and the range checks below would miss
    // them.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 32);
    if (b >= 0xC0 && b <= 0xDF) return static_cast<char>(b + 32);
    // The letter Ё lies outside the alphabet's continuous range and has its own distance to ё.
    if (b == 0xA8) return static_cast<char>(0xB8);
    return c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// Text after the closing bracket is ignored, and a missing bracket is tolerated: "[Main" is named
// "Main". "[]" gives an empty name, not nothing, so it still ends the section before it.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view trimmed = TrimWhiteSpace(line);
    if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
    const std::size_t close = trimmed.find(']');
    const std::string_view inner =
        close == std::string_view::npos ? trimmed.substr(1) : trimmed.substr(1, close - 1);
    return TrimWhiteSpace(inner);
}

// A heading may hold an equals sign, as in "[a=b]", and is not a key. A line ";name=1" yields the
// name ";name", so it does not match "name".
std::optional<std::string_view> KeyName(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || SectionName(line)) return std::nullopt;
    return TrimWhiteSpace(line.substr(0, equals));
}

std::string_view ValueOf(std::string_view line) {
    std::string_view value = TrimWhiteSpace(line.substr(line.find('=') + 1));
    // The size check keeps a lone quote, which is both first and last character, as the value.
    // Just one pair is removed, and spaces inside it stay.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

struct Location {
    std::optional<std::size_t> section;  // index of the "[section]" line
    std::size_t sectionEnd = 0;          // one past the section's last line
    std::optional<std::size_t> key;      // index of the "key=value" line
};

// Once the section is found, the next heading of whatever name ends the search, so a second
// section of the same name is not looked at, even when the first lacks the key. When the section
// is absent, sectionEnd is the number of lines.
Location Find(const Lines& lines, std::string_view section, std::string_view key) {
    Location at;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i]);
        if (!name) continue;
        if (at.section) {
            at.sectionEnd = i;
            return at;
        }
        if (SameName(*name, section)) at.section = i;
        if (!at.section) continue;
        for (std::size_t k = i + 1; k < lines.size() && !SectionName(lines[k]); ++k) {
            const auto keyName = KeyName(lines[k]);
            if (keyName && SameName(*keyName, key)) {
                at.key = k;
                break;
            }
        }
    }
    at.sectionEnd = lines.size();
    return at;
}

std::optional<std::string> Lookup(const std::filesystem::path& path, std::u16string_view section,
                                  std::u16string_view key) {
    const auto bytes = ReadBytes(path);
    if (!bytes) return std::nullopt;
    const Lines lines = OwnedLines(*bytes);
    const Location at = Find(lines, ToWindows1251(section), ToWindows1251(key));
    if (!at.key) return std::nullopt;
    return std::string(ValueOf(lines[*at.key]));
}

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
    text = TrimWhiteSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked at each digit, so a long number cannot overflow the 64-bit value. The limit is
        // one above the largest result to let "-2147483648" through; the same digits without the
        // minus are refused after the loop.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

IniWriteError::IniWriteError(const std::filesystem::path& path)
    : std::runtime_error("Unable to write to " + PathText(path)) {}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

std::u16string IniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view defaultValue) const {
    const auto value = Lookup(path_, section, key);
    if (!value) return std::u16string(defaultValue);
    // Cut before the conversion, while one byte is still one character.
    return ToWideText(std::string_view(*value).substr(0, kMaxValueLength));
}

bool IniFile::Contains(std::u16string_view section, std::u16string_view key) const {
    return Lookup(path_, section, key).has_value();
}

std::int32_t IniFile::ReadInteger(std::u16string_view section, std::u16string_view key,
                                  std::int32_t defaultValue) const {
    const auto value = Lookup(path_, section, key);
    if (!value) return defaultValue;
    return ParseWholeNumber(*value).value_or(defaultValue);
}

void IniFile::WriteString(std::u16string_view section, std::u16string_view key,
                          std::u16string_view value) {
    const std::string sectionBytes = ToWindows1251(section);
    const std::string keyBytes = ToWindows1251(key);
    // A line break in a value would start lines of its own: keys, even sections.
    std::string valueBytes = ToWindows1251(value);
    std::erase_if(valueBytes, [](char c) { return c == '\r' || c == '\n'; });
    const std::string entry = keyBytes + "=" + valueBytes;

    std::error_code ignored;
    const bool exists = std::filesystem::exists(path_, ignored);
    // A missing file counts as empty. One that exists but cannot be read stops the write, as going
    // on would replace all its lines with this single entry.
    const auto bytes = exists ? ReadBytes(path_) : std::optional<std::string>(std::string());
    if (!bytes) throw IniWriteError(path_);

    Lines lines = OwnedLines(*bytes);
    const Location at = Find(lines, sectionBytes, keyBytes);
    if (at.key) {
        // The whole line is replaced, so the key takes the caller's spelling and earlier spaces or
        // quotes go.
        lines[*at.key] = entry;
    } else if (at.section) {
        // After the section's last non-blank line, so a blank separator stays below.
        std::size_t insertAt = at.sectionEnd;
        // With the heading at 3, a key at 4, a blank line at 5 and the next heading at 6, the
        // entry goes in at 5. The search stops right below the heading if the section holds only
        // blank lines.
        while (insertAt > *at.section + 1 && TrimWhiteSpace(lines[insertAt - 1]).empty())
            --insertAt;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    } else {
        lines.push_back("[" + sectionBytes + "]");
        lines.push_back(entry);
    }

    std::string text;
    for (const std::string& line : lines) text.append(line).append("\r\n");
    if (!ReplaceFileContents(path_, text)) throw IniWriteError(path_);
}

void IniFile::WriteInteger(std::u16string_view section, std::u16string_view key,
                           std::int32_t value) {
    // Digits and the minus sign are ASCII, so each char widens to the same UTF-16 character.
    const std::string digits = std::to_string(value);
    WriteString(section, key, std::u16string(digits.begin(), digits.end()));
}

}  // namespace velmaro
