#pragma once

#include <optional>
#include <string>

#include <curl/curl.h>

#include "http/capped_body.h"

namespace velmaro {

// What both HTTP clients, the program's and the service's, ask of a libcurl handle:
// http and https only, no redirects, no signals, the body gathered into a
// CappedBody (set per transfer with CURLOPT_WRITEDATA) and refused past `bodyLimit`,
// libcurl's own words on a failure in `error`.
void SetCommonOptions(CURL* handle, std::size_t bodyLimit, char* error);

// How a proxy's login is offered.
enum class ProxyLogin {
    // With Basic authentication on every request, unasked: the program's client.
    Basic,
    // In the scheme the proxy asks for, the safest of those it offers (Negotiate,
    // Digest, NTLM, Basic), and only once it asked: nothing goes in the clear to a
    // proxy that offered better. Without a login the user's own credentials are
    // offered: the Kerberos ticket on Linux (GSS-API), the Windows log-on (SSPI).
    AsTheProxyAsks,
};

// A proxy by address and port (0: the address's own or libcurl's default; an empty
// address: none), with its login, also for the CONNECT of an https address. False
// when libcurl refuses one of them.
bool SetProxy(CURL* handle, const std::string& address, long port, const std::string& login,
              const std::string& password, ProxyLogin offered = ProxyLogin::Basic);

// The schemes AsTheProxyAsks offers a login in: with a login every one libcurl has
// (NTLM through winbind's helper program excepted); without one those that take the
// user's own credentials, Negotiate, and on Windows NTLM too (SSPI).
unsigned long ProxySchemesFor(const std::string& login);
inline constexpr unsigned long kEveryProxyScheme = CURLAUTH_ANY & ~CURLAUTH_NTLM_WB;

// The scheme of `offered` (libcurl's CURLAUTH_ bits) that libcurl tries first, for
// the log: "Negotiate", "Digest", "NTLM", "Basic"; empty for none of them.
std::string SafestProxyScheme(unsigned long offered);

// Why a transfer brought no answer: a body over its limit, else libcurl's words;
// nothing when it brought one.
std::optional<std::string> TransferFailure(CURLcode result, const CappedBody& body,
                                           const char* error);

}  // namespace velmaro
