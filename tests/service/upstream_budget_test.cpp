/*
 * Runs a budget of two calls a minute and three a day on a clock moved by hand, so both limits run
 * out and refill without waiting.
 */
#include "upstream_budget.h"

#include <gtest/gtest.h>

namespace velmaro::service {
namespace {

using namespace std::chrono_literals;

TEST(UpstreamBudget, LimitsCallsPerMinuteAndPerDay) {
    std::chrono::steady_clock::time_point now{};
    UpstreamBudget budget(2, 3, [&] { return now; });
    EXPECT_TRUE(budget.Take());
    EXPECT_TRUE(budget.Take());
    EXPECT_FALSE(budget.Take());  // the minute's two are used
    EXPECT_EQ(budget.Remaining().minute, 0);
    now += 59s;
    EXPECT_FALSE(budget.Take());
    now += 1s;
    EXPECT_TRUE(budget.Take());
    EXPECT_FALSE(budget.Take());  // the day's three are used
    EXPECT_EQ(budget.Remaining().day, 0);
    // The clock now reads 23 h 1 min. One hour more puts even the third call, taken at 1 min, a
    // full 24 hours back.
    now += 23h;
    EXPECT_FALSE(budget.Take());
    now += 1h;
    EXPECT_TRUE(budget.Take());
    EXPECT_EQ(budget.Remaining().day, 2);
}

}  // namespace
}  // namespace velmaro::service
