#pragma once

#include <string>

namespace velmaro {

// The Exec= value of a desktop entry that starts exactly this executable, whatever
// spaces, quotes, "$" or "%" its path holds.
std::string DesktopExecValue(const std::string& executable);

}  // namespace velmaro
