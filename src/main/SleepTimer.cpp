/*
 * Cycles the sleep timer through five fixed choices and turns the current one into a deadline on
 * the steady clock. Choice 0 is off and has no deadline; each later choice counts down its
 * duration from the moment it is picked. `check` compares the deadline with the time it is given.
 * When the deadline has passed, it switches the timer back to choice 0 and returns Expired.
 * Otherwise it returns Running and records the whole seconds left.
 */
#include "main/SleepTimer.h"

#include "base/Log.h"

#include <array>

namespace vavu {

namespace {
constexpr std::array<std::string_view, SleepTimer::kChoiceCount> kLabels = {"Tắt", "15m", "30m",
                                                                            "45m", "60m"};
constexpr std::array<std::chrono::seconds, SleepTimer::kChoiceCount> kDurations = {
    std::chrono::seconds(0), std::chrono::seconds(900), std::chrono::seconds(1800),
    std::chrono::seconds(2700), std::chrono::seconds(3600)};
} // namespace

// The modulo keeps any index in range, so label(7) gives the label of choice 2.
std::string_view SleepTimer::label(size_t choice) {
    return kLabels[choice % kChoiceCount];
}

// Choice 4 wraps to 0, which clears the deadline. Choice 0 goes to 1, which sets the deadline to
// now plus 900 s.
void SleepTimer::step(Clock::time_point now) {
    m_choice = (m_choice + 1) % kChoiceCount;
    if (m_choice == 0)
        m_deadline.reset();
    else
        m_deadline = now + kDurations[m_choice];
    log_line("[SleepTimer] Sleep timer set to: " + std::string(label(m_choice)));
}

SleepTimer::Check SleepTimer::check(Clock::time_point now) {
    // Cleared first, so Idle and Expired both report 0 seconds left.
    m_remaining_seconds = 0;
    if (!m_deadline)
        return Check::Idle;
    if (now >= *m_deadline) {
        log_line("[SleepTimer] Timer expired! Stopping audio playback.");
        m_choice = 0;
        m_deadline.reset();
        return Check::Expired;
    }
    // The cast truncates, so 90.7 s left reads as 90.
    auto left = std::chrono::duration_cast<std::chrono::seconds>(*m_deadline - now);
    m_remaining_seconds = static_cast<std::uint64_t>(left.count());
    return Check::Running;
}

} // namespace vavu
