/*
 * Paces the main loop to a 16 ms budget. frame_sleep_for works out the rest of the budget and
 * sleep_monotonic sleeps it.
 */
#include "main/FramePacer.h"

#include <cerrno>
#include <ctime>

namespace vavu {

std::chrono::nanoseconds frame_sleep_for(std::chrono::nanoseconds elapsed) {
    if (elapsed >= kFrameBudget)
        return std::chrono::nanoseconds::zero();
    return kFrameBudget - elapsed;
}

void sleep_monotonic(std::chrono::nanoseconds duration) {
    if (duration <= std::chrono::nanoseconds::zero())
        return;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // Carries nanoseconds into seconds: tv_nsec 900000000 plus 200 ms gives 1100000000, so one
    // second is added and tv_nsec becomes 100000000.
    auto total = deadline.tv_nsec + duration.count();
    deadline.tv_sec += static_cast<time_t>(total / 1'000'000'000);
    deadline.tv_nsec = static_cast<long>(total % 1'000'000'000);
    // An absolute deadline makes a retry after EINTR sleep only what is left.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

} // namespace vavu
