#pragma once

#include "base/PlayerStatus.h"
#include "base/Process.h"
#include "player/PlayerConfig.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>

namespace vavu {

// Initial values of the player's cells: idle, or a background session found
// at start-up (see restore_session).
struct RestoredSession {
    PlayerStatus status = PlayerStatus::idle();
    std::optional<std::string> station;
    std::string frequency;
    std::optional<std::chrono::steady_clock::time_point> start_time;
};

// A backend process started by this run; `exit` is set once it was reaped.
struct ChildProcess {
    pid_t pid = -1;
    std::optional<ExitStatus> exit;
};

// A value with its own lock.
template <typename T> struct LockedCell {
    std::mutex mutex;
    T value{};

    void set(T new_value) {
        std::lock_guard lock(mutex);
        value = std::move(new_value);
    }
    T get() {
        std::lock_guard lock(mutex);
        return value;
    }
};

// The cells a launcher thread writes. `generation` is bumped (under the child
// lock) by every stop; a launcher only writes while its start's generation is
// current, so a slow launcher of an earlier start can neither overwrite the
// status of a newer start nor leave its process behind unsupervised.
struct LauncherCells {
    LockedCell<PlayerStatus> status;
    LockedCell<std::optional<ChildProcess>> child;
    std::atomic<std::uint64_t> generation{0};
};

// Playback: starts the stream engine (or a desktop player) on a short-lived
// launcher thread, follows it through the status query and stops everything
// that could still be playing. All methods are for the main thread; the
// launcher thread shares only the status cell and the child slot. Lock order:
// status before child slot.
class Player {
  public:
    explicit Player(PlayerConfig config, RestoredSession initial = {});
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Stops whatever plays (blocking for the kill delays), marks the station
    // as connecting and starts the launcher thread; returns at once after.
    void start_stream(std::string name, std::string url, std::string fallback_url,
                      std::string frequency);

    // Current status; promotes Connecting to Playing once the engine's marker
    // exists and turns to Idle once the backend has ended.
    PlayerStatus query_status();
    // The same into a caller-owned status: assigning over it reuses its text
    // buffer, so the per-frame query allocates nothing.
    void query_status_into(PlayerStatus& out);

    // Ends the child of this run, the decoder named in the PID file, the
    // session in the session file and every stray stream process by name.
    // Never fails; blocks for about 100 ms plus the killall runs.
    void stop_playback();

    std::optional<std::string> current_station();
    std::string current_frequency();
    std::optional<std::chrono::steady_clock::time_point> stream_start_time();

  private:
    const PlayerStatus& query_locked(PlayerStatus& status, std::optional<ChildProcess>& child);
    bool reconnected_session_alive();
    void end_child();
    void end_pid_file_decoder();
    void end_session_process();
    void kill_strays();

    PlayerConfig m_config;
    std::shared_ptr<LauncherCells> m_cells;
    std::mutex m_start_lock;
    LockedCell<std::optional<std::string>> m_station;
    LockedCell<std::string> m_frequency;
    LockedCell<std::optional<std::chrono::steady_clock::time_point>> m_start_time;
};

} // namespace vavu
