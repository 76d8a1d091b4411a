/*
 * Drives playback from the main thread, while a detached launcher thread starts the backend.
 * start_stream stops everything, then hands the launcher the freshly bumped generation, and the
 * launcher writes the status and the child slot only while that generation is current.
 * query_locked reaps the child without blocking and moves the status between Connecting, Playing
 * and Idle. stop_playback ends playback by four routes: the child slot, the engine's PID file, the
 * session file and killall by name.
 */
#include "player/Player.h"

#include "base/Log.h"
#include "base/Thread.h"
#include "player/Launcher.h"
#include "player/ProcessTarget.h"
#include "player/SessionFile.h"

#include <csignal>
#include <utility>

namespace vavu {

namespace {

const PlayerStatus& report_exit(PlayerStatus& status, const ExitStatus& exit) {
    log_line("[Player] Stream process exited with status: " + exit.to_string());
    status = PlayerStatus::idle();
    return status;
}

} // namespace

Player::Player(PlayerConfig config, RestoredSession initial)
    : m_config(std::move(config)), m_cells(std::make_shared<LauncherCells>()) {
    m_cells->status.value = std::move(initial.status);
    m_station.value = std::move(initial.station);
    m_frequency.value = std::move(initial.frequency);
    m_start_time.value = initial.start_time;
}

void Player::start_stream(std::string name, std::string url, std::string fallback_url,
                          std::string frequency) {
    stop_playback();
    remove_quietly(m_config.radio_marker);
    { std::lock_guard lock(m_start_lock); }
    m_cells->status.set(PlayerStatus::connecting(name));
    m_station.set(name);
    m_frequency.set(frequency);
    m_start_time.set(std::chrono::steady_clock::now());
    LaunchRequest request{std::move(name), std::move(url), std::move(fallback_url),
                          std::move(frequency), m_cells->generation.load()};
    // The thread holds its own copies of the config and the request and a share of the cells, so
    // the cells stay alive for it even if the Player is gone.
    spawn_detached([config = m_config, request = std::move(request), cells = m_cells] {
        run_launcher(config, request, cells);
    });
}

PlayerStatus Player::query_status() {
    PlayerStatus status;
    query_status_into(status);
    return status;
}

void Player::query_status_into(PlayerStatus& out) {
    std::lock_guard status_lock(m_cells->status.mutex);
    std::lock_guard child_lock(m_cells->child.mutex);
    out = query_locked(m_cells->status.value, m_cells->child.value);
}

const PlayerStatus& Player::query_locked(PlayerStatus& status, std::optional<ChildProcess>& child) {
    if (!child) {
        // An empty slot while Playing means a session restored at start-up, which is followed
        // through the session file's PID. While Connecting, the launcher has not adopted its
        // process yet, so the status is left alone.
        if (status.kind == PlayerStatus::Kind::Playing && !reconnected_session_alive())
            status = PlayerStatus::idle();
        return status;
    }
    // An ended child stays in the slot, so its exit is reported on every query.
    if (child->exit)
        return report_exit(status, *child->exit);
    auto polled = try_wait_process(child->pid);
    if (!polled) {
        log_line("[Player] Error checking child status: " + polled.error());
        return status;
    }
    // Once reaped, the exit is stored, so this pid is never waited on or signalled on its own
    // again.
    if (*polled) {
        child->exit = **polled;
        return report_exit(status, *child->exit);
    }
    // The engine's marker file promotes Connecting to Playing; a desktop player is set to Playing
    // by the launcher itself.
    if (status.kind == PlayerStatus::Kind::Connecting && path_exists(m_config.playing_marker))
        status = PlayerStatus::playing(status.text);
    return status;
}

bool Player::reconnected_session_alive() {
    auto session = read_session_file(m_config.session_file);
    if (!session)
        return false;
    auto target = session_target(*session);
    return target && process_exists(*target);
}

void Player::stop_playback() {
    end_child();
    end_pid_file_decoder();
    end_session_process();
    kill_strays();
    remove_quietly(m_config.playing_marker);
    m_cells->status.set(PlayerStatus::idle());
    m_station.set(std::nullopt);
    m_start_time.set(std::nullopt);
}

void Player::end_child() {
    std::lock_guard lock(m_cells->child.mutex);
    // Any launcher still busy with an earlier start is now stale.
    m_cells->generation.fetch_add(1);
    auto child = std::exchange(m_cells->child.value, std::nullopt);
    if (!child)
        return;
    log_line("[AudioPlayer] Terminating player process PID " + std::to_string(child->pid));
    (void)::kill(-child->pid, SIGTERM);
    // The child lock is held through this sleep, so a launcher that tries to adopt meanwhile waits
    // until this finishes.
    sleep_fully(m_config.child_term_grace);
    (void)::kill(-child->pid, SIGKILL);
    // A reaped pid may already belong to another process, so only an unreaped child is killed
    // directly and then waited for.
    if (!child->exit) {
        (void)::kill(child->pid, SIGKILL);
        (void)wait_process(child->pid);
    }
}

void Player::end_pid_file_decoder() {
    auto text = read_text_file(m_config.engine_pid_file, kMaxStateFileBytes);
    if (!text)
        return;
    auto parsed = parse_pid_text(*text);
    if (auto target = parsed ? signal_target(*parsed) : std::nullopt) {
        signal_group_and_process(*target, SIGTERM);
        sleep_fully(m_config.pid_file_term_grace);
        signal_group_and_process(*target, SIGKILL);
    }
    // The file is removed even when its text did not parse or named no process that may be
    // signalled.
    remove_quietly(m_config.engine_pid_file);
}

void Player::end_session_process() {
    auto text = read_text_file(m_config.session_file, kMaxStateFileBytes);
    if (!text)
        return;
    auto session = parse_persisted_state(*text);
    // The session's engine gets SIGKILL at once, with no grace period.
    if (auto target = session ? session_target(*session) : std::nullopt)
        signal_group_and_process(*target, SIGKILL);
    remove_quietly(m_config.session_file);
}

void Player::kill_strays() {
    for (auto const& name : m_config.killall_names)
        (void)run_captured({m_config.killall_program, "-9", name});
}

std::optional<std::string> Player::current_station() {
    return m_station.get();
}

std::string Player::current_frequency() {
    return m_frequency.get();
}

std::optional<std::chrono::steady_clock::time_point> Player::stream_start_time() {
    return m_start_time.get();
}

} // namespace vavu
