#pragma once

#include <chrono>

namespace velmaro {

// Time since the system started, including any time it spent suspended
// (CLOCK_BOOTTIME on Linux, the tick count on Windows), unlike the monotonic clock
// that timers count with.
std::chrono::milliseconds BootClockNow();

}  // namespace velmaro
