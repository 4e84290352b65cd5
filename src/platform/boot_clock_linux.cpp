/*
 * Joins the boot clock's seconds and nanoseconds, cutting to whole milliseconds: 5 s and 1,999,999
 * ns give 5,001 ms.
 */
#include <time.h>

#include "platform/boot_clock.h"

namespace velmaro {

std::chrono::milliseconds BootClockNow() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace velmaro
