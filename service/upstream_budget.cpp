/*
 * Counts calls in a minute window and a day window, both brought up to the clock under the mutex
 * before their counts are used.
 */
#include "upstream_budget.h"

namespace velmaro::service {

UpstreamBudget::UpstreamBudget(int perMinute, int perDay, Clock clock)
    : perMinute_(perMinute), perDay_(perDay), clock_(std::move(clock)) {}

void UpstreamBudget::Advance(std::chrono::steady_clock::time_point now) {
    using namespace std::chrono_literals;
    if (!started_) {
        started_ = true;
        minuteStart_ = dayStart_ = now;
    }
    if (now - minuteStart_ >= 1min) {
        // Moves by whole minutes to keep the windows evenly spaced: at 150 s the start moves 120
        // s, and 30 s of the new minute are already gone.
        minuteStart_ += std::chrono::floor<std::chrono::minutes>(now - minuteStart_);
        minuteUsed_ = 0;
    }
    if (now - dayStart_ >= 24h) {
        dayStart_ += std::chrono::floor<std::chrono::days>(now - dayStart_);
        dayUsed_ = 0;
    }
}

bool UpstreamBudget::Take() {
    const std::lock_guard lock(mutex_);
    Advance(clock_());
    if (minuteUsed_ >= perMinute_ || dayUsed_ >= perDay_) return false;
    ++minuteUsed_;
    ++dayUsed_;
    return true;
}

UpstreamBudget::Left UpstreamBudget::Remaining() {
    const std::lock_guard lock(mutex_);
    Advance(clock_());
    return {perMinute_ - minuteUsed_, perDay_ - dayUsed_};
}

}  // namespace velmaro::service
