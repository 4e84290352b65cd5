#include "settings/settings.h"

#include <system_error>

#include "platform/file_io.h"
#include "settings/ini_file.h"
#include "settings/secret.h"

namespace velmaro {
namespace {

constexpr std::u16string_view kConnection = u"settings";
constexpr std::u16string_view kStation = u"pr";

}  // namespace

Settings ReadSettings(const std::filesystem::path& iniPath,
                      const std::filesystem::path& defaultsPath) {
    std::error_code error;
    const bool useDefaults = !defaultsPath.empty() && !std::filesystem::exists(iniPath, error);
    const IniFile ini(useDefaults ? defaultsPath : iniPath);
    const Settings defaults;
    Settings settings;
    settings.ConnectionMode = ini.ReadInteger(kConnection, u"sConn", defaults.ConnectionMode);
    settings.ProxyHost = ini.ReadString(kConnection, u"proxy", defaults.ProxyHost);
    settings.ProxyPort = ini.ReadString(kConnection, u"pport", defaults.ProxyPort);
    settings.ProxyLogin = ini.ReadString(kConnection, u"plogin", defaults.ProxyLogin);
    const auto password =
        TryUnprotectSecret(ini.ReadString(kConnection, u"ppass", defaults.ProxyPassword));
    settings.ProxyPassword = password.value_or(std::u16string());
    settings.KeepStoredProxyPassword = !password.has_value();
    settings.AutoStart = ini.ReadInteger(kConnection, u"autoload", defaults.AutoStart);
    settings.StationIndex = ini.ReadInteger(kStation, u"stan", defaults.StationIndex);
    settings.StationName = ini.ReadString(kStation, u"stname", defaults.StationName);
    return settings;
}

void WriteSettings(const std::filesystem::path& iniPath, const Settings& settings,
                   const std::filesystem::path& defaultsPath) {
    // Sealed before anything is written: a password that cannot be protected leaves
    // the file as it was.
    const bool writePassword = !settings.KeepStoredProxyPassword || !settings.ProxyPassword.empty();
    const std::u16string password =
        writePassword ? ProtectSecret(settings.ProxyPassword) : std::u16string();
    std::error_code error;
    if (!std::filesystem::exists(iniPath, error)) {
        std::filesystem::create_directories(iniPath.parent_path(), error);
        const auto defaults = defaultsPath.empty() ? std::nullopt : ReadBytes(defaultsPath);
        if (defaults && !ReplaceFileContents(iniPath, *defaults)) throw IniWriteError(iniPath);
    }
    IniFile ini(iniPath);
    ini.WriteInteger(kConnection, u"sConn", settings.ConnectionMode);
    ini.WriteString(kConnection, u"proxy", settings.ProxyHost);
    ini.WriteString(kConnection, u"pport", settings.ProxyPort);
    ini.WriteString(kConnection, u"plogin", settings.ProxyLogin);
    if (writePassword) ini.WriteString(kConnection, u"ppass", password);
    ini.WriteInteger(kConnection, u"autoload", settings.AutoStart);
    ini.WriteInteger(kStation, u"stan", settings.StationIndex);
    ini.WriteString(kStation, u"stname", settings.StationName);
}

}  // namespace velmaro
