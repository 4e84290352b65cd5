#pragma once

#include <string>
#include <string_view>

namespace velmaro::service {

// Windows' proxy settings as WinHTTP hands them over, read without Windows.

// The proxy for a scheme ("https") from a proxy list: "host:port", several such
// separated by ";" or white space (the first is taken), or entries per scheme such
// as "http=host:80;https=host:443" (an entry without a scheme serves every one).
// "http://host:port"; empty when the list has none for the scheme.
std::string ProxyForScheme(std::string_view list, std::string_view scheme);

// Whether a host is to be reached directly by a bypass list: entries separated by
// ";" or white space, "*" matching any run of characters, case-insensitively, and
// "<local>" matching every host name without a dot.
bool BypassesProxy(std::string_view host, std::string_view bypassList);

}  // namespace velmaro::service
