#pragma once

#include <optional>
#include <string>

#include "settings/settings.h"

namespace velmaro {

// The proxy the settings ask for, read one way for the program and for the service.
struct SettingsProxy {
    std::string host;  // UTF-8
    long port = 0;     // as the field reads, which may be out of range
    std::string login;
    std::string password;
    // The host field holds a login ("alice:secret@proxy"): the proxy is then neither
    // used nor named, as the field holds a password.
    bool hostHoldsLogin = false;
};

// Nothing when the settings connect directly or name no proxy host.
std::optional<SettingsProxy> ProxyOfSettings(const Settings& settings);

}  // namespace velmaro
