#pragma once

#include <string>
#include <string_view>

namespace velmaro::service {

// A value for the service's log: control characters and the backslash become \xNN,
// so that nothing a client sends can end a line or forge another.
std::string LogSafe(std::string_view text);

}  // namespace velmaro::service
