#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "provider/upstream_proxy.h"

namespace velmaro::service {

// Where the proxies for provider calls come from.
struct ProxySources {
    // The user's own VIdorod.ini (and the file read while it is missing), whose proxy
    // the user's own service goes out through; nothing for a site's service.
    std::optional<std::filesystem::path> settings;
    std::filesystem::path settingsDefaults;
    // An operator's --proxy (with its password from --proxy-password-file).
    std::optional<UpstreamProxy> operatorProxy;
    // The system's proxy for a URL (SystemProxyFor); tests give their own.
    std::function<UpstreamProxy(const std::string&)> system;
    // Changes when the system's proxy may have (SystemProxyStamp); none: never.
    std::function<std::string()> systemStamp;
};

// The way out of one provider call, chosen anew for each so that a proxy saved in
// the settings dialog applies from the next call: the proxy of VIdorod.ini when the
// user chose one there, else an operator's --proxy, else the system's proxy.
UpstreamProxy ChooseProxy(const ProxySources& sources, const std::string& url);

// Changes whenever the way out may have: the settings file written (or made, or
// removed), the system's proxy settings changed. Cheap enough for every request.
std::string WayOutStamp(const ProxySources& sources);

}  // namespace velmaro::service
