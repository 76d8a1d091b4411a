#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vavu {

// The sleep timer: off, or a count-down after which playback stops. Lives in
// memory only; every start of the program begins with it off.
class SleepTimer {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr size_t kChoiceCount = 5;
    static std::string_view label(size_t choice); // "Tắt", "15m", ... "60m"

    // Advances to the next choice (wrapping to off) and restarts the
    // count-down from the new choice's full duration. Logs the new label.
    void step(Clock::time_point now);

    enum class Check { Idle, Running, Expired };
    // Once per guide iteration. Expired means the deadline has passed: the
    // timer has switched itself off and the caller stops playback.
    Check check(Clock::time_point now);

    size_t choice() const { return m_choice; }
    bool active() const { return m_deadline.has_value(); }
    // Whole seconds left as of the last check, fractions dropped.
    std::uint64_t remaining_seconds() const { return m_remaining_seconds; }

  private:
    size_t m_choice = 0;
    std::optional<Clock::time_point> m_deadline;
    std::uint64_t m_remaining_seconds = 0;
};

} // namespace vavu
