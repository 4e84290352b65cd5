#include "settings/settings.h"

#include <system_error>

#include "platform/file_io.h"
#include "settings/ini_file.h"
#include "settings/secret.h"

namespace velmaro {
namespace {

// The values of Settings as VIdorod.ini names them.
enum class Key {
    ConnectionMode,
    ProxyHost,
    ProxyPort,
    ProxyLogin,
    ProxyPassword,
    AutoStart,
    StationIndex,
    StationName
};

struct StoredKey {
    std::u16string_view section;
    std::u16string_view name;
};

// The file's sections and key names, as every VIdorod.ini has them, in Key's order.
constexpr StoredKey kStoredKeys[] = {
    {u"settings", u"sConn"},  {u"settings", u"proxy"}, {u"settings", u"pport"},
    {u"settings", u"plogin"}, {u"settings", u"ppass"}, {u"settings", u"autoload"},
    {u"pr", u"stan"},         {u"pr", u"stname"},
};

// The enumerator is the array index: Key::StationIndex is 6 and gives {"pr", "stan"}. A new key
// must take the same place in both lists, or every later value goes to the wrong name.
constexpr const StoredKey& Stored(Key key) { return kStoredKeys[static_cast<int>(key)]; }

std::u16string Read(const IniFile& ini, Key key, std::u16string_view fallback) {
    return ini.ReadString(Stored(key).section, Stored(key).name, fallback);
}

bool Has(const IniFile& ini, Key key) {
    return ini.Contains(Stored(key).section, Stored(key).name);
}

std::int32_t ReadNumber(const IniFile& ini, Key key, std::int32_t fallback) {
    return ini.ReadInteger(Stored(key).section, Stored(key).name, fallback);
}

void Write(IniFile& ini, Key key, std::u16string_view value) {
    ini.WriteString(Stored(key).section, Stored(key).name, value);
}

void WriteNumber(IniFile& ini, Key key, std::int32_t value) {
    ini.WriteInteger(Stored(key).section, Stored(key).name, value);
}

}  // namespace

Settings ReadSettings(const std::filesystem::path& iniPath,
                      const std::filesystem::path& defaultsPath) {
    std::error_code error;
    const bool useDefaults = !defaultsPath.empty() && !std::filesystem::exists(iniPath, error);
    const IniFile ini(useDefaults ? defaultsPath : iniPath);
    const Settings defaults;
    Settings settings;
    settings.ConnectionMode = static_cast<ConnectionKind>(
        ReadNumber(ini, Key::ConnectionMode, static_cast<std::int32_t>(defaults.ConnectionMode)));
    settings.ProxyHost = Read(ini, Key::ProxyHost, defaults.ProxyHost);
    settings.ProxyPort = Read(ini, Key::ProxyPort, defaults.ProxyPort);
    settings.ProxyLogin = Read(ini, Key::ProxyLogin, defaults.ProxyLogin);
    const auto password = TryUnprotectSecret(Read(ini, Key::ProxyPassword, defaults.ProxyPassword));
    settings.ProxyPassword = password.value_or(std::u16string());
    settings.KeepStoredProxyPassword = !password.has_value();
    settings.AutoStart = ReadNumber(ini, Key::AutoStart, 0) == 1;
    settings.StationIndex = ReadNumber(ini, Key::StationIndex, defaults.StationIndex);
    settings.StationName = Read(ini, Key::StationName, defaults.StationName);
    settings.StationNameStored = Has(ini, Key::StationName) || !Has(ini, Key::StationIndex);
    return settings;
}

void WriteSettings(const std::filesystem::path& iniPath, const Settings& settings,
                   const std::filesystem::path& defaultsPath) {
    // Sealed before anything is written: a password that cannot be protected leaves
    // the file as it was.
    const bool writePassword = !settings.KeepStoredProxyPassword || !settings.ProxyPassword.empty();
    // A readable password that the user cleared is sealed as empty text and replaces the old one.
    // An unreadable one is skipped while the field is empty, and replaced once something is typed.
    const std::u16string password =
        writePassword ? ProtectSecret(settings.ProxyPassword) : std::u16string();
    std::error_code error;
    if (!std::filesystem::exists(iniPath, error)) {
        // The error is not looked at here; a folder that could not be made shows when the file is
        // written.
        std::filesystem::create_directories(iniPath.parent_path(), error);
        const auto defaults = defaultsPath.empty() ? std::nullopt : ReadBytes(defaultsPath);
        // The copy replaces the whole file, so it has to come before the first value. A defaults
        // file that cannot be read is passed over, and the ini then starts without one.
        if (defaults && !ReplaceFileContents(iniPath, *defaults)) throw IniWriteError(iniPath);
    }
    IniFile ini(iniPath);
    WriteNumber(ini, Key::ConnectionMode, static_cast<std::int32_t>(settings.ConnectionMode));
    Write(ini, Key::ProxyHost, settings.ProxyHost);
    Write(ini, Key::ProxyPort, settings.ProxyPort);
    Write(ini, Key::ProxyLogin, settings.ProxyLogin);
    if (writePassword) Write(ini, Key::ProxyPassword, password);
    WriteNumber(ini, Key::AutoStart, settings.AutoStart ? 1 : 0);
    WriteNumber(ini, Key::StationIndex, settings.StationIndex);
    Write(ini, Key::StationName, settings.StationName);
}

}  // namespace velmaro
