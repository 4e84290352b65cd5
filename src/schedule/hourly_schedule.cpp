#include "schedule/hourly_schedule.h"

#include <algorithm>

namespace velmaro {
namespace {

// A timer may fire a little before its time; that still counts as the tick.
constexpr std::chrono::milliseconds kEarlyTolerance{1'000};

}  // namespace

HourlySchedule::HourlySchedule(std::chrono::milliseconds interval, Clock clock)
    : interval_(interval),
      clock_(std::move(clock)),
      start_(clock_()),
      nextTick_(start_ + interval_) {}

bool HourlySchedule::TakeDueTick() {
    const std::chrono::milliseconds now = clock_();
    if (now + kEarlyTolerance < nextTick_) return false;
    const auto elapsedTicks = (std::max(now, nextTick_) - start_) / interval_;
    nextTick_ = start_ + (elapsedTicks + 1) * interval_;
    return true;
}

std::chrono::milliseconds HourlySchedule::UntilNextTick() const {
    return std::max(std::chrono::milliseconds(0), nextTick_ - clock_());
}

}  // namespace velmaro
