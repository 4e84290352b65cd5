#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmaro {

// The host of an absolute URL as libcurl reads it, so that what the program decides
// about a host is about the one libcurl connects to: an IPv4 address in any form libcurl
// takes ("127.1", "2130706433", "0x7f.0.0.1") comes back as a dotted quad, an IPv6
// address without its brackets and zone. Nothing when libcurl cannot read the URL.
std::optional<std::string> UrlHost(std::string_view url);

// Whether an absolute URL leads to this machine: "localhost" and its subdomains,
// 127.0.0.0/8, ::1 and the IPv4-mapped 127.0.0.0/8.
bool IsLoopbackAddress(std::string_view url);

}  // namespace velmaro
