/*
 * Turns an operator's proxy URL into an UpstreamProxy and describes a proxy for the log.
 * ProxyFromUrl takes the text apart from the left, scheme, then path, then login, then host and
 * port, and stops at the first part it cannot accept, with the reason in problem. Via goes the
 * other way and makes a short text that leaves the password out.
 */
#include "provider/upstream_proxy.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host_and_port.h"
#include "text/ascii_case.h"

namespace velmaro::service {

std::string UpstreamProxy::Via(const std::string& url) const {
    switch (kind) {
        case Kind::Direct:
            return {};
        case Kind::Environment: {
            // As libcurl reads them: https_proxy (or HTTPS_PROXY) for https, else
            // http_proxy, then all_proxy; no_proxy is left to libcurl.
            const bool https = url.starts_with("https:");
            // For http the second place is blank, as libcurl does not read HTTP_PROXY in capitals.
            // With only ALL_PROXY set, either kind of URL gives "$ALL_PROXY".
            for (const char* name : {https ? "https_proxy" : "http_proxy",
                                     https ? "HTTPS_PROXY" : "", "all_proxy", "ALL_PROXY"}) {
                const char* value = name[0] != '\0' ? std::getenv(name) : nullptr;
                // The name and not the value, which may hold a password.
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

namespace {

// Why "host[:port]" (an IPv6 address in brackets) names no proxy; empty when it does.
std::string HostAndPortProblem(std::string_view authority) {
    const auto [host, port] = SplitHostAndPort(authority);
    if (port) {
        int number = 0;
        const auto read = std::from_chars(port->data(), port->data() + port->size(), number);
        // from_chars stops at the first character that is no digit: "31a8" reads as 31 with the
        // pointer short of the end, and is refused. A number too large for an int is caught by ec.
        if (port->empty() || read.ec != std::errc() || read.ptr != port->data() + port->size() ||
            number < 1 || number > 65535)
            return "--proxy wants a port from 1 to 65535, not \"" + std::string(*port) + "\"";
    }
    if (host.empty() || host == "[]") return "--proxy names no host";
    return {};
}

}  // namespace

UpstreamProxy ProxyFromUrl(const std::string& url, const std::string& password) {
    UpstreamProxy proxy;
    proxy.kind = UpstreamProxy::Kind::Named;
    proxy.origin = "--proxy";
    static constexpr std::array<std::string_view, 6> kSchemes = {
        "http://", "https://", "socks4://", "socks4a://", "socks5://", "socks5h://"};
    const std::string_view text(url);
    // A scheme is a name, whatever its letters' case: HTTP:// is http://.
    std::string_view scheme;
    for (const std::string_view candidate : kSchemes)
        if (SameAsciiText(text.substr(0, candidate.size()), candidate)) scheme = candidate;
    std::string_view authority = text.substr(scheme.size());
    if (scheme.empty()) {
        proxy.problem = "--proxy wants an address such as http://proxy.example.org:3128";
        return proxy;
    }
    if (const std::size_t slash = authority.find('/'); slash != std::string_view::npos) {
        // A single slash at the end is harmless and dropped: "p:3128/" becomes "p:3128". Since
        // this comes before the login is split off, a login with a slash is refused as a path.
        if (slash + 1 != authority.size()) {
            proxy.problem = "--proxy takes no path";
            return proxy;
        }
        authority = authority.substr(0, slash);
    }
    // The last @ divides, so a login may contain one: "bob@corp@proxy:3128" gives the login
    // "bob@corp".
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
    proxy.problem = HostAndPortProblem(authority);
    if (!proxy.problem.empty()) return proxy;
    // The port stays inside the address, and proxy.port keeps its 0.
    proxy.address = std::string(scheme) + std::string(authority);
    proxy.password = password;
    return proxy;
}

}  // namespace velmaro::service
