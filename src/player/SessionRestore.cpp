/*
 * Rebuilds the player's starting state from a session file left by an earlier run, and deletes the
 * file when its PID names no live process that may be signalled. The wall-clock running time is
 * carried over to the monotonic clock through start_time_before.
 */
#include "player/SessionRestore.h"

#include "base/Log.h"
#include "player/ProcessTarget.h"
#include "player/SessionFile.h"

#include <limits>

namespace vavu {

std::chrono::steady_clock::time_point start_time_before(std::chrono::steady_clock::time_point now,
                                                        std::uint64_t elapsed_seconds) {
    using Clock = std::chrono::steady_clock;
    constexpr auto max_rep = std::numeric_limits<Clock::rep>::max();
    constexpr auto min_rep = std::numeric_limits<Clock::rep>::min();
    auto ticks = now.time_since_epoch().count();
    // How far back from `now` a time point can still go without overflow.
    auto room = ticks >= 0 ? max_rep : ticks - min_rep;
    auto max_seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::duration(room)).count();
    if (elapsed_seconds > static_cast<std::uint64_t>(max_seconds))
        return now;
    return now - std::chrono::seconds(static_cast<std::int64_t>(elapsed_seconds));
}

RestoredSession restore_session(const PlayerConfig& config) {
    auto session = read_session_file(config.session_file);
    if (!session)
        return {};
    auto target = session_target(*session);
    if (!target || !process_exists(*target)) {
        remove_quietly(config.session_file);
        return {};
    }
    log_line("[AudioPlayer] Reconnected to background playback session (PID: " +
             std::to_string(session->pid) + ", station: " + session->station_name + ")");
    auto now_seconds = unix_seconds_now();
    // A start time later than now, as after the clock was set back, counts as zero elapsed. A
    // session started 60 s ago gets a start time 60 s before the steady clock's now.
    auto elapsed = now_seconds > session->started_at ? now_seconds - session->started_at : 0;
    return {PlayerStatus::playing(session->station_name), session->station_name, session->frequency,
            start_time_before(std::chrono::steady_clock::now(), elapsed)};
}

} // namespace vavu
