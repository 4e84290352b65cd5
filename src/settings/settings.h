#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmaro {

// The user's choices kept in VIdorod.ini.
struct Settings {
    std::int32_t ConnectionMode = 1;  // 1 direct; every other value means the proxy
    std::u16string ProxyHost;
    std::u16string ProxyPort;  // as typed; read as a number only where it is used
    std::u16string ProxyLogin;
    std::u16string ProxyPassword;  // plain in memory, protected in the file
    std::int32_t AutoStart = 0;
    std::int32_t StationIndex = -1;  // position in the city list; -1 none
    std::u16string StationName = u"Москва";
    // Set by ReadSettings when the stored password cannot be unprotected (a lost key,
    // another user's file). WriteSettings then keeps the stored value as long as
    // ProxyPassword is empty, so that it is not erased unasked.
    bool KeepStoredProxyPassword = false;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// ProgramDirectory() followed by "VIdorod.ini".
std::filesystem::path SettingsFilePath();

// Every field from the file, its default where the file or the value is missing.
// Never fails and never writes.
Settings ReadSettings(const std::filesystem::path& iniPath);

// Writes sConn, proxy, pport, plogin, ppass, autoload, stan, stname in this order
// (ppass not when KeepStoredProxyPassword holds and ProxyPassword is empty).
// Throws IniWriteError ("Unable to write to <path>") at the first value that fails.
void WriteSettings(const std::filesystem::path& iniPath, const Settings& settings);

}  // namespace velmaro
