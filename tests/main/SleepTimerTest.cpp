/*
 * Exercises SleepTimer directly with explicit time points. step() advances the choice and restarts
 * the deadline from the given time, and check() reports Idle, Running or Expired for a time. The
 * tests read remaining_seconds() after a check.
 */
#include "main/SleepTimer.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

using namespace std::chrono_literals;
using Clock = SleepTimer::Clock;

TEST(SleepTimer, FivePressesCycleBackToOff) {
    SleepTimer timer;
    auto t = Clock::time_point{} + 1h;
    std::vector<std::string_view> labels;
    for (int i = 0; i < 5; ++i) {
        timer.step(t);
        labels.push_back(SleepTimer::label(timer.choice()));
    }
    // The fifth press returns to the off choice, after which no time counts as expired.
    EXPECT_EQ(labels, (std::vector<std::string_view>{"15m", "30m", "45m", "60m", "Tắt"}));
    EXPECT_FALSE(timer.active());
    EXPECT_EQ(timer.check(t + 10h), SleepTimer::Check::Idle);
}

TEST(SleepTimer, EachPressRestartsFromTheFullDuration) {
    SleepTimer timer;
    auto t = Clock::time_point{} + 1h;
    timer.step(t);         // 15m
    // The 30 minutes count from this press, so t plus 10 min plus 30 min is the new deadline.
    timer.step(t + 10min); // 30m, from the second press
    EXPECT_EQ(timer.check(t + 10min + 30min - 1s), SleepTimer::Check::Running);
    EXPECT_EQ(timer.remaining_seconds(), 1u);
    EXPECT_EQ(timer.check(t + 10min + 30min), SleepTimer::Check::Expired);
    // Expiry resets the choice to 0 and turns the timer off.
    EXPECT_EQ(timer.choice(), 0u);
    EXPECT_FALSE(timer.active());
}

TEST(SleepTimer, RemainingSecondsDropFractions) {
    SleepTimer timer;
    auto t = Clock::time_point{} + 1h;
    timer.step(t);
    auto deadline = t + 900s;
    // 1.5 s left reads as 1, and 0.4 s left reads as 0 while the timer is still Running: fractions
    // are dropped.
    timer.check(deadline - 1500ms);
    EXPECT_EQ(timer.remaining_seconds(), 1u);
    EXPECT_EQ(timer.check(deadline - 400ms), SleepTimer::Check::Running);
    EXPECT_EQ(timer.remaining_seconds(), 0u);
}

} // namespace
} // namespace vavu
