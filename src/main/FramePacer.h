#pragma once

#include <chrono>

namespace vavu {

inline constexpr std::chrono::nanoseconds kFrameBudget = std::chrono::milliseconds(16);

// How long to sleep after an iteration that took `elapsed`: the rest of the
// 16 ms budget, or zero when the iteration ran over (it is not compensated).
std::chrono::nanoseconds frame_sleep_for(std::chrono::nanoseconds elapsed);

// Sleeps on the monotonic clock until `duration` has passed, continuing after
// signal interruptions for the remaining time.
void sleep_monotonic(std::chrono::nanoseconds duration);

} // namespace vavu
