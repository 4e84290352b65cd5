/*
 * Decides which proxy a provider call goes out through, and gives a stamp by which a caller can
 * tell that this decision may have changed. ChooseProxy reads the settings file anew on each call
 * and asks the next source only when the one before has no proxy. WayOutStamp reads no settings,
 * only file times and sizes and the system's own stamp.
 */
#include "provider/proxy_choice.h"

#include "settings/settings.h"
#include "settings/settings_proxy.h"

namespace velmaro::service {
namespace {

// The proxy the user chose in the settings dialog, read as the program reads it;
// nothing when the dialog says "direct" or names no host.
std::optional<UpstreamProxy> ProxyOfSettings(const std::filesystem::path& file,
                                             const std::filesystem::path& defaults) {
    const Settings settings = ReadSettings(file, defaults);
    // The overload that takes a Settings, not a recursion.
    const auto chosen = ProxyOfSettings(settings);
    if (!chosen) return std::nullopt;
    UpstreamProxy proxy;
    proxy.kind = UpstreamProxy::Kind::Named;
    proxy.origin = "VIdorod.ini";
    if (chosen->hostHoldsLogin) {
        // Neither used nor named: it holds a password.
        proxy.address = "(a host with a login)";
        proxy.problem =
            "the proxy host of VIdorod.ini holds a login; the login and password "
            "belong in the settings dialog's fields of their own";
        return proxy;
    }
    proxy.address = chosen->host;
    proxy.port = chosen->port;
    proxy.login = chosen->login;
    proxy.password = chosen->password;
    // Port 0 is refused here, although in an UpstreamProxy it otherwise stands for the address's
    // own port or the default.
    if (proxy.port < 1 || proxy.port > 65535)
        proxy.problem =
            "the proxy port " + std::to_string(proxy.port) + " of VIdorod.ini is not usable";
    else if (settings.KeepStoredProxyPassword && !proxy.login.empty())
        proxy.problem = "the proxy password of VIdorod.ini cannot be read by this user";
    return proxy;
}

}  // namespace

// A settings proxy with a problem is returned too, so that the call fails with that reason and
// does not quietly take another way out. sources.system must be set whenever neither of the other
// two has a proxy.
UpstreamProxy ChooseProxy(const ProxySources& sources, const std::string& url) {
    if (sources.settings)
        if (auto proxy = ProxyOfSettings(*sources.settings, sources.settingsDefaults))
            return *proxy;
    if (sources.operatorProxy) return *sources.operatorProxy;
    return sources.system(url);
}

namespace {

std::string FileStamp(const std::filesystem::path& file) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(file, error);
    // A missing file has a stamp of its own, so making or removing it shows.
    if (error) return "-";
    const auto size = std::filesystem::file_size(file, error);
    return std::to_string(written.time_since_epoch().count()) + "/" +
           std::to_string(error ? 0 : size);
}

}  // namespace

// Only good for comparing with an earlier stamp. With the settings file missing and defaults of 52
// bytes written at tick 1700, the file part is "- 1700/52".
std::string WayOutStamp(const ProxySources& sources) {
    std::string stamp;
    if (sources.settings)
        stamp = FileStamp(*sources.settings) + " " + FileStamp(sources.settingsDefaults);
    if (sources.systemStamp) stamp += " " + sources.systemStamp();
    return stamp;
}

}  // namespace velmaro::service
