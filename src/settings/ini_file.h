#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmaro {

// Raised when a value cannot be written; the message names the file's full path.
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const std::filesystem::path& path);
};

// An INI file read and written by the rules of the system's profile functions:
// sections and keys match without regard to case and the first match wins; keys and
// values are trimmed and a quoted value loses its quotes; the file is Windows-1251
// text with CR LF line ends. The file is opened and released within each call.
class IniFile {
public:
    static constexpr std::size_t kMaxValueLength = 2047;

    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }

    // A missing key gives the default; a present empty key gives empty text.
    std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                              std::u16string_view defaultValue) const;
    bool Contains(std::u16string_view section, std::u16string_view key) const;
    // A missing key, an empty value or a text that is not a whole number gives the default.
    std::int32_t ReadInteger(std::u16string_view section, std::u16string_view key,
                             std::int32_t defaultValue) const;

    // Replaces the value where the key stands, or adds the key at the end of its
    // section, or the section at the end of the file. Every other line stays byte
    // for byte. The new file replaces the old one whole, so a failed write leaves
    // the earlier file intact. Throws IniWriteError.
    void WriteString(std::u16string_view section, std::u16string_view key,
                     std::u16string_view value);
    void WriteInteger(std::u16string_view section, std::u16string_view key, std::int32_t value);

private:
    std::filesystem::path path_;
};

}  // namespace velmaro
