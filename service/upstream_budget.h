#pragma once

#include <chrono>
#include <functional>
#include <mutex>

namespace velmaro::service {

// How many provider calls the service may make: per minute and per day, counted in
// fixed windows from the first call. The defaults stay below Open-Meteo's free
// limits (600 a minute, 5,000 an hour, 10,000 a day) with room for others behind
// the same address: 80 a minute is at most 4,800 an hour.
class UpstreamBudget {
public:
    static constexpr int kDefaultPerMinute = 80;
    static constexpr int kDefaultPerDay = 8000;

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    UpstreamBudget(int perMinute, int perDay, Clock clock = std::chrono::steady_clock::now);

    // Takes one call from the budget; false when the minute's or the day's is used up.
    bool Take();

    struct Left {
        int minute;
        int day;
    };
    Left Remaining();

private:
    void Advance(std::chrono::steady_clock::time_point now);

    int perMinute_;
    int perDay_;
    Clock clock_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point minuteStart_{};
    std::chrono::steady_clock::time_point dayStart_{};
    bool started_ = false;
    int minuteUsed_ = 0;
    int dayUsed_ = 0;
};

}  // namespace velmaro::service
