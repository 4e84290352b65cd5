/*
 * Leaves the proxy to libcurl by answering Kind::Environment for every URL, with a constant stamp.
 */
#include "provider/system_proxy.h"

namespace velmaro::service {

UpstreamProxy SystemProxyFor(const std::string&) {
    UpstreamProxy proxy;
    proxy.kind = UpstreamProxy::Kind::Environment;
    return proxy;
}

std::string SystemProxyStamp() { return {}; }

}  // namespace velmaro::service
