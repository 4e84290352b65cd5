/*
 * Reduces the connection settings to a single call on the client: requests refused, a direct
 * connection, or a proxy with its login.
 */
#include "refresh/connection_settings.h"

#include "settings/settings_proxy.h"

namespace velmaro {

void ApplyConnectionSettings(ForecastClient& client, const Settings& settings,
                             bool serviceOnLoopback) {
    const auto proxy = serviceOnLoopback ? std::nullopt : ProxyOfSettings(settings);
    if (proxy && proxy->hostHoldsLogin) {
        client.RefuseRequests("The proxy host holds a login, which belongs in the login field");
        return;
    }
    // Clears whatever proxy an earlier refresh set, as the cycle reuses one client.
    if (!proxy) {
        client.UseProxy(std::nullopt);
        return;
    }
    client.UseProxy(ProxyAddress{proxy->host, proxy->port, proxy->login, proxy->password});
}

}  // namespace velmaro
