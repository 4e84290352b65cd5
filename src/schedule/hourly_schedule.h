#pragma once

#include <chrono>
#include <functional>

namespace velmaro {

// The hourly refresh's ticks: one every interval, counted from start-up on a clock
// that keeps running while the system is suspended. A tick that fell due while the
// system slept is due at once when it wakes; several missed ticks make one.
class HourlySchedule {
public:
    using Clock = std::function<std::chrono::milliseconds()>;

    HourlySchedule(std::chrono::milliseconds interval, Clock clock);

    // True once for each tick that has come due; the next tick is then the first
    // multiple of the interval after now.
    bool TakeDueTick();

    // Until the next tick; zero when one is due.
    std::chrono::milliseconds UntilNextTick() const;

private:
    std::chrono::milliseconds interval_;
    Clock clock_;
    std::chrono::milliseconds start_;
    std::chrono::milliseconds nextTick_;
};

}  // namespace velmaro
