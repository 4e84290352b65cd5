#include <windows.h>

#include "platform/boot_clock.h"

namespace velmaro {

// The tick count goes on while the system sleeps or hibernates.
std::chrono::milliseconds BootClockNow() { return std::chrono::milliseconds(GetTickCount64()); }

}  // namespace velmaro
