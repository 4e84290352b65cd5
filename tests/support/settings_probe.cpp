// Writes or checks a VIdorod.ini through the program's own settings code, for the
// installers' tests: an upgrade must keep the station and the protected proxy
// password; a program for all users saves where its settings dialog saves.
//   settings_probe write|check PATH
//   settings_probe save STATION   as the dialog's OK with another station: prints the
//                                 file written
//   settings_probe station        the station this user's program reads
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_io.h"
#include "platform/file_locations.h"
#include "settings/settings.h"

namespace {

velmaro::Settings Probe() {
    velmaro::Settings settings;
    settings.ConnectionMode = velmaro::ConnectionKind::Proxy;
    settings.ProxyHost = u"127.0.0.1";
    settings.ProxyPort = u"3128";
    settings.ProxyLogin = u"проверка";
    settings.ProxyPassword = u"пароль установки";
    settings.StationIndex = 3;
    settings.StationName = u"Станция проверки";
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    const velmaro::SettingsLocation location = velmaro::SettingsFileLocation();
    if (argc == 2 && std::strcmp(argv[1], "station") == 0) {
        std::printf("%d\n", velmaro::ReadSettings(location.file, location.defaults).StationIndex);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "save") == 0) {
        velmaro::Settings settings = velmaro::ReadSettings(location.file, location.defaults);
        settings.StationIndex = std::atoi(argv[2]);
        velmaro::WriteSettings(location.file, settings, location.defaults);
        std::printf("%s\n", velmaro::PathText(location.file).c_str());
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_probe write|check PATH | save STATION | station\n");
        return 2;
    }
    if (std::strcmp(argv[1], "write") == 0) {
        velmaro::WriteSettings(argv[2], Probe());
        return 0;
    }
    const bool same = velmaro::ReadSettings(argv[2]) == Probe();
    std::printf("%s\n", same ? "the settings and the proxy password read back"
                             : "the settings differ from what was written");
    return same ? 0 : 1;
}
