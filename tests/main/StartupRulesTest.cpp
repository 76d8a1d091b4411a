/*
 * Checks the stateless startup decisions: whether the device model counts as the brick model,
 * whether an environment value forces the simulator, and how long a frame sleeps. It also times
 * one real sleep on the steady clock.
 */
#include "main/DeviceModel.h"
#include "main/FramePacer.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

using namespace std::chrono_literals;
using std::nullopt;
using std::optional;
using std::string;

TEST(DeviceModel, FileWinsOverEnvironment) {
    // The first argument is file content and the second an environment value; when the file is
    // present it decides, even against the environment.
    EXPECT_TRUE(decide_is_brick(string(" \tTrimUI BRICK\n"), nullopt));
    EXPECT_TRUE(decide_is_brick(string("brick"), string("smart pro")));
    EXPECT_FALSE(decide_is_brick(string("TrimUI Smart Pro\n"), string("brick")));
    EXPECT_TRUE(decide_is_brick(nullopt, string("TrimUI-Brick")));
    EXPECT_FALSE(decide_is_brick(nullopt, string("smartpro")));
    EXPECT_FALSE(decide_is_brick(nullopt, nullopt));
}

TEST(SimulatorRule, OnlyOneAndTrueForceIt) {
    struct Case {
        optional<string> value;
        bool forced;
    };
    // Only 1 and true in any letter case force it; padding, yes, 01, empty and unset do not.
    for (auto const& c :
         {Case{string("1"), true}, Case{string("TRUE"), true}, Case{string("true"), true},
          Case{string("TrUe"), true}, Case{string("yes"), false}, Case{string("0"), false},
          Case{string("01"), false}, Case{string(""), false}, Case{string(" true"), false},
          Case{nullopt, false}})
        EXPECT_EQ(simulator_forced_by(c.value), c.forced) << c.value.value_or("<unset>");
}

TEST(FramePacing, SleepsTheRestOfSixteenMilliseconds) {
    // Sleeps 16 ms minus the time already spent, never below zero: 5 ms gives 11 ms and 20 ms
    // gives 0.
    EXPECT_EQ(frame_sleep_for(5ms), 11ms);
    EXPECT_EQ(frame_sleep_for(0ms), 16ms);
    EXPECT_EQ(frame_sleep_for(16ms), 0ms);
    EXPECT_EQ(frame_sleep_for(20ms), 0ms);
}

TEST(FramePacing, MonotonicSleepLastsAtLeastTheRequest) {
    auto before = std::chrono::steady_clock::now();
    sleep_monotonic(3ms);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 3ms);
}

} // namespace
} // namespace vavu
