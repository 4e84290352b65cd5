#pragma once

#include <string>

namespace velmaro {

// The autostart desktop entry that starts exactly this executable, whatever spaces,
// quotes, "$" or "%" its path holds. Its TryExec makes the session skip the entry
// once the executable is gone.
std::string AutostartDesktopEntry(const std::string& executable);

}  // namespace velmaro
