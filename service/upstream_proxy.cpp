/*
 * Turns the operator's proxy address into an UpstreamProxy and describes in words which proxy a
 * URL goes through. ProxyFromUrl reports bad input in the result's problem field, with address,
 * login and password not filled in, so callers must look at problem first. Via builds text for
 * people and leaves the password out.
 */
#include "upstream_proxy.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace velmaro::service {

std::string UpstreamProxy::Via(const std::string& url) const {
    switch (kind) {
        case Kind::Direct:
            return {};
        case Kind::Environment: {
            // As libcurl reads them: https_proxy (or HTTPS_PROXY) for https, else
            // http_proxy, then all_proxy; no_proxy is left to libcurl.
            const bool https = url.starts_with("https:");
            for (const char* name : {https ? "https_proxy" : "http_proxy",
                                     https ? "HTTPS_PROXY" : "", "all_proxy", "ALL_PROXY"}) {
                // The empty name stands in for HTTPS_PROXY when the URL is plain http and is
                // skipped. A variable set to an empty string counts as unset, and the answer is
                // the variable's name, such as $https_proxy, not its value.
                const char* value = name[0] != '\0' ? std::getenv(name) : nullptr;
                if (value != nullptr && value[0] != '\0') return std::string("$") + name;
            }
            return {};
        }
        case Kind::Named:
            break;
    }
    std::string text = address;
    if (port != 0) text += ":" + std::to_string(port);
    text += " of " + origin;
    if (!login.empty()) text += ", login " + login;
    return text;
}

UpstreamProxy ProxyFromUrl(const std::string& url, const std::string& password) {
    UpstreamProxy proxy;
    proxy.kind = UpstreamProxy::Kind::Named;
    proxy.origin = "--proxy";
    static constexpr std::array<std::string_view, 6> kSchemes = {
        "http://", "https://", "socks4://", "socks4a://", "socks5://", "socks5h://"};
    const std::string_view text(url);
    std::string_view scheme;
    for (const std::string_view candidate : kSchemes)
        if (text.starts_with(candidate)) scheme = candidate;
    std::string_view authority = text.substr(scheme.size());
    if (const std::size_t slash = authority.find('/'); slash != std::string_view::npos) {
        if (slash + 1 != authority.size()) {
            proxy.problem = "--proxy takes no path";
            return proxy;
        }
        authority = authority.substr(0, slash);
    }
    if (scheme.empty() || authority.empty()) {
        proxy.problem = "--proxy wants an address such as http://proxy.example.org:3128";
        return proxy;
    }
    // The last @ separates login from host, so a login may itself contain one. A colon before it
    // would mean a password and is refused.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view login = authority.substr(0, at);
        if (login.find(':') != std::string_view::npos) {
            proxy.problem =
                "--proxy takes no password, which others could read in the process list: "
                "put it in a file and name that with --proxy-password-file";
            return proxy;
        }
        proxy.login = std::string(login);
        authority.remove_prefix(at + 1);
    }
    proxy.address = std::string(scheme) + std::string(authority);
    proxy.password = password;
    return proxy;
}

}  // namespace velmaro::service
