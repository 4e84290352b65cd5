// Writes or checks a VIdorod.ini through the program's own settings code, for the
// installer test: an upgrade must keep the station and the protected proxy password.
//   settings_probe write|check PATH
#include <cstdio>
#include <cstring>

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
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_probe write|check PATH\n");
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
