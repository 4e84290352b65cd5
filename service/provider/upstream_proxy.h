#pragma once

#include <string>

namespace velmaro::service {

// How one provider call goes out.
struct UpstreamProxy {
    enum class Kind {
        Environment,  // as libcurl reads https_proxy and no_proxy (Linux's system proxy)
        Direct,
        Named,
    };
    Kind kind = Kind::Environment;
    std::string address;  // Named: a host, or a URL such as http://host:port
    long port = 0;        // Named: 0 takes the address's own or libcurl's default
    std::string login;
    std::string password;  // never logged
    std::string origin;    // where it was set, for the log: "VIdorod.ini", "--proxy", ...
    // A proxy that is set but cannot be used: the call fails with this, for the log.
    std::string problem;

    // The proxy a call goes through, for the log line of its request ("127.0.0.1:3128
    // of VIdorod.ini, login alice"); never the password, and empty for a direct call.
    // The environment's proxy is named by the variable that sets it for the URL.
    std::string Via(const std::string& url) const;
};

// A proxy URL as an operator writes it (scheme://[login@]host[:port]) as UpstreamProxy;
// `problem` says why it is not one. A password in it is refused: it would show in
// every process listing; it comes from a file instead.
UpstreamProxy ProxyFromUrl(const std::string& url, const std::string& password);

}  // namespace velmaro::service
