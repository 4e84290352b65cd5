#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "stations/default_station.h"

namespace velmaro {

// How the program reaches its service: directly, or through the proxy of the
// settings. VIdorod.ini keeps it as a digit, 1 for direct; every other digit means
// the proxy and is written back as it was read.
enum class ConnectionKind : std::int32_t { Direct = 1, Proxy = 2 };

// The user's choices kept in VIdorod.ini.
struct Settings {
    ConnectionKind ConnectionMode = ConnectionKind::Direct;
    std::u16string ProxyHost;
    std::u16string ProxyPort;  // as typed; read as a number only where it is used
    std::u16string ProxyLogin;
    std::u16string ProxyPassword;    // plain in memory, protected in the file
    bool AutoStart = false;          // stored as 1; any other digit reads as off
    std::int32_t StationIndex = -1;  // position in the city list; -1 none
    std::u16string StationName{DefaultStationName};
    // False when the file gives the station's place without its name, as an
    // administrator's defaults may: the name is then the city list's.
    bool StationNameStored = true;
    // Set by ReadSettings when the stored password cannot be unprotected (a lost key,
    // another user's file). WriteSettings then keeps the stored value as long as
    // ProxyPassword is empty, so that it is not erased unasked.
    bool KeepStoredProxyPassword = false;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// Whether a proxy host holds a login ("alice:secret@proxy"): the login and the
// password have fields of their own, where the password is kept protected, and a host
// with them would be stored in the clear and show in every log line of the proxy.
inline bool ProxyHostHoldsLogin(std::u16string_view host) {
    return host.find(u'@') != std::u16string_view::npos;
}

// Every field from the file, its default where the file or the value is missing.
// While the file does not exist, a given defaults file is read in its place.
// Never fails and never writes.
Settings ReadSettings(const std::filesystem::path& iniPath,
                      const std::filesystem::path& defaultsPath = {});

// Writes sConn, proxy, pport, plogin, ppass, autoload, stan, stname in this order
// (ppass not when KeepStoredProxyPassword holds and ProxyPassword is empty).
// A new file starts as a copy of the defaults file, if one is given, so that what
// the defaults hold beyond these values is kept; its folder is made when missing.
// Throws IniWriteError ("Unable to write to <path>") at the first value that fails.
void WriteSettings(const std::filesystem::path& iniPath, const Settings& settings,
                   const std::filesystem::path& defaultsPath = {});

}  // namespace velmaro
