/*
 * Checks that the platform timer ticks only while it is enabled with a nonzero interval, and that
 * it keeps its interval after being disabled.
 */
#include <gtest/gtest.h>

#include "event_wait.h"
#include "platform/timer.h"

TEST(Timer, TicksOnlyWhenEnabledWithAnInterval)
{
    vidmora::platform::Timer timer;
    int ticks = 0;
    QObject::connect(&timer, &vidmora::platform::Timer::tick, [&] { ++ticks; });
    timer.setEnabled(true); // interval 0: never ticks
    EXPECT_FALSE(vidmora::test::waitUntil([&] { return ticks > 0; }, 100));
    timer.setInterval(10);
    EXPECT_TRUE(vidmora::test::waitUntil([&] { return ticks >= 2; }));
    timer.setEnabled(false);
    const int seen = ticks;
    // The tick count is taken before a 100 ms wait, so any tick after disabling fails the check.
    EXPECT_FALSE(vidmora::test::waitUntil([&] { return ticks > seen; }, 100));
    EXPECT_EQ(timer.Interval(), 10);
}
