#pragma once

#include <optional>
#include <string_view>

namespace velmaro::service {

// "host[:port]" as an address writes it, an IPv6 address in brackets.
struct HostAndPort {
    std::string_view host;
    std::optional<std::string_view> port;  // as written, when a colon follows the host
};

inline HostAndPort SplitHostAndPort(std::string_view authority) {
    const std::size_t bracket = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket))
        return {authority, std::nullopt};
    return {authority.substr(0, colon), authority.substr(colon + 1)};
}

}  // namespace velmaro::service
