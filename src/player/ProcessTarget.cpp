#include "player/ProcessTarget.h"

#include "base/Text.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace vavu {

namespace {

// A thread id of this process is a valid kill() target that reaches the whole
// process. Signal 0 through tgkill asks whether `id` is one of our threads,
// whatever /proc shows in a PID namespace.
bool is_own_thread(pid_t id) {
    return syscall(SYS_tgkill, getpid(), id, 0) == 0;
}

} // namespace

std::optional<pid_t> signal_target(std::int64_t pid) {
    if (pid <= 1 || pid > INT32_MAX)
        return std::nullopt;
    auto target = static_cast<pid_t>(pid);
    if (target == getpid() || target == getpgrp() || is_own_thread(target))
        return std::nullopt;
    return target;
}

std::optional<std::int32_t> parse_pid_text(std::string_view text) {
    if (!is_valid_utf8(text))
        return std::nullopt;
    text = trim_unicode_whitespace(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // A second sign after the "+" is not a number.
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            return std::nullopt;
    }
    std::int32_t value = 0;
    auto const* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

bool process_exists(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

void signal_group_and_process(pid_t pid, int signal) {
    (void)::kill(-pid, signal);
    (void)::kill(pid, signal);
}

std::uint64_t unix_seconds_now() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

void sleep_fully(std::chrono::milliseconds duration) {
    // sleep_for resumes after EINTR until the whole time has passed.
    std::this_thread::sleep_for(duration);
}

} // namespace vavu
