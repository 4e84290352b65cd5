#pragma once

#include <string>

#include "provider/upstream_proxy.h"

namespace velmaro::service {

// The system's proxy for a URL. On Linux that is libcurl's reading of https_proxy
// and no_proxy (a systemd unit sets them in a drop-in). On Windows it is the user's
// settings as WinHTTP reads them: automatic detection and a PAC script first, then
// the proxy and its bypass list.
UpstreamProxy SystemProxyFor(const std::string& url);

// Changes whenever the system's proxy settings may have changed: on Windows the time
// the user's Internet settings were last written; on Linux nothing, as the
// environment a process has does not change.
std::string SystemProxyStamp();

}  // namespace velmaro::service
