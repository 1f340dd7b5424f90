/*
 * Checks that a stop token ends a clock wait early with false, both on the system clock and on the
 * manual test clock. The manual clock moves to the target only when the wait runs to its end.
 */
#include "platform/time/Clock.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

namespace {

// Sixty seconds in microseconds, far longer than the test should take.
constexpr std::int64_t kMinute = 60'000'000;

TEST(ClockTest, AStopRequestEndsAWaitOnTheSystemClock)
{
    platform::Clock& clock = platform::SystemClock();
    std::stop_source before;
    before.request_stop();
    EXPECT_FALSE(clock.SleepUntilMicros(clock.NowMicros() + kMinute, before.get_token()));

    // Asked while the wait runs: the wait ends long before its minute (the test would time out).
    std::stop_source during;
    std::jthread stopper([&] { during.request_stop(); });
    EXPECT_FALSE(clock.SleepUntilMicros(clock.NowMicros() + kMinute, during.get_token()));

    std::stop_source never;
    // A 1 ms wait that nobody stops returns true.
    EXPECT_TRUE(clock.SleepUntilMicros(clock.NowMicros() + 1000, never.get_token()));
}

TEST(ClockTest, TheManualClockMovesOnlyForAWaitThatWasNotStopped)
{
    platform::ManualClock clock;
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(clock.SleepUntilMicros(5000, stopped.get_token()));
    EXPECT_EQ(clock.NowMicros(), 0);

    std::stop_source running;
    EXPECT_TRUE(clock.SleepUntilMicros(5000, running.get_token()));
    EXPECT_EQ(clock.NowMicros(), 5000);
}

} // namespace
