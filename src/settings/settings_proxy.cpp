#include "settings/settings_proxy.h"

#include "text/field_list.h"
#include "text/utf8.h"
#include "text/windows1251.h"

namespace velmaro {

std::optional<SettingsProxy> ProxyOfSettings(const Settings& settings) {
    if (settings.ConnectionMode == ConnectionKind::Direct || settings.ProxyHost.empty())
        return std::nullopt;
    SettingsProxy proxy;
    if (ProxyHostHoldsLogin(settings.ProxyHost)) {
        proxy.hostHoldsLogin = true;
        return proxy;
    }
    proxy.host = ToUtf8(settings.ProxyHost);
    proxy.port = FieldToInt(ToWindows1251(settings.ProxyPort));
    proxy.login = ToUtf8(settings.ProxyLogin);
    proxy.password = ToUtf8(settings.ProxyPassword);
    return proxy;
}

}  // namespace velmaro
