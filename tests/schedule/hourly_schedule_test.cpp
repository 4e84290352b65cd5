#include "schedule/hourly_schedule.h"

#include <chrono>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

using namespace std::chrono_literals;

class HourlyScheduleTest : public testing::Test {
protected:
    std::chrono::milliseconds now = 10h;  // the boot clock at start-up
    HourlySchedule schedule{1h, [this] { return now; }};
};

TEST_F(HourlyScheduleTest, OneTickAnHourFromStartUp) {
    now += 59min;
    EXPECT_FALSE(schedule.TakeDueTick());
    EXPECT_EQ(schedule.UntilNextTick(), 1min);
    now += 1min;
    EXPECT_TRUE(schedule.TakeDueTick());
    EXPECT_FALSE(schedule.TakeDueTick());
    EXPECT_EQ(schedule.UntilNextTick(), 1h);
    now += 1h - 500ms;  // a timer firing a little early still makes the tick
    EXPECT_TRUE(schedule.TakeDueTick());
    EXPECT_EQ(schedule.UntilNextTick(), 1h + 500ms);
}

TEST_F(HourlyScheduleTest, TicksMissedAsleepMakeOneAndTheHourStaysCountedFromStartUp) {
    now += 20min;
    EXPECT_FALSE(schedule.TakeDueTick());
    now += 5h;  // suspended meanwhile: the boot clock went on
    EXPECT_TRUE(schedule.TakeDueTick());
    EXPECT_FALSE(schedule.TakeDueTick());
    EXPECT_EQ(schedule.UntilNextTick(), 40min);
    now += 40min;
    EXPECT_TRUE(schedule.TakeDueTick());
}

}  // namespace
}  // namespace velmaro
