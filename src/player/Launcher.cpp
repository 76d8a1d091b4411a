#include "player/Launcher.h"

#include "base/Log.h"
#include "base/Text.h"
#include "player/ProcessTarget.h"
#include "player/SessionFile.h"

#include <csignal>
#include <vector>

namespace vavu {

namespace {

enum class Backend { Engine, Desktop };

bool is_current(const LauncherCells& cells, std::uint64_t generation) {
    return cells.generation.load() == generation;
}

void set_status(LauncherCells& cells, std::uint64_t generation, PlayerStatus status) {
    std::lock_guard lock(cells.status.mutex);
    if (is_current(cells, generation))
        cells.status.value = std::move(status);
}

// A start that was overtaken by a stop ends its own process: nobody else
// holds its handle any more, and it must not keep playing.
void abandon_child(const PlayerConfig& config, pid_t pid, Backend backend) {
    if (backend == Backend::Engine)
        (void)::kill(-pid, SIGKILL);
    (void)::kill(pid, SIGKILL);
    (void)wait_process(pid);
    if (backend != Backend::Engine)
        return;
    auto session = read_session_file(config.session_file);
    if (session && static_cast<pid_t>(session->pid) == pid)
        remove_quietly(config.session_file);
}

// Puts the child into the slot; false (and the child ended) when a stop has
// overtaken this start.
bool adopt_child(const PlayerConfig& config, LauncherCells& cells, std::uint64_t generation,
                 pid_t pid, Backend backend) {
    {
        std::lock_guard lock(cells.child.mutex);
        if (is_current(cells, generation)) {
            cells.child.value = ChildProcess{pid, std::nullopt};
            return true;
        }
    }
    abandon_child(config, pid, backend);
    return false;
}

std::optional<std::string> find_engine(const PlayerConfig& config) {
    for (auto const& path : config.engine_candidates)
        if (path_exists(path))
            return path;
    return std::nullopt;
}

PersistedState session_record(const LaunchRequest& request, pid_t pid) {
    PersistedState state;
    state.station_id = is_valid_utf8(request.name) ? unicode_lowercase(request.name) : request.name;
    state.station_name = request.name;
    state.stream_url = request.url;
    state.frequency = request.frequency;
    state.pid = static_cast<std::uint32_t>(pid);
    state.started_at = unix_seconds_now();
    return state;
}

bool start_engine(const PlayerConfig& config, const LaunchRequest& request, LauncherCells& cells,
                  const std::string& path) {
    log_line("[Player] Using VA-VU stream engine (" + path + ")");
    auto pid = spawn_process({config.shell_program, path, request.url, request.fallback_url},
                             {ProcessGroup::New, ChildOutput::Inherit});
    if (!pid) {
        log_line("[Player] Failed to spawn play_stream.sh: " + pid.error());
        return false;
    }
    log_line("[Player] Stream engine spawned successfully (PID: " + std::to_string(*pid) + ")");
    if (is_current(cells, request.generation))
        write_session_file(config.session_file, session_record(request, *pid));
    set_status(cells, request.generation, PlayerStatus::connecting(request.name));
    (void)adopt_child(config, cells, request.generation, *pid, Backend::Engine);
    return true;
}

// A desktop player counts as available when its version probe can be run at
// all, whatever the probe's exit status.
std::optional<std::vector<std::string>> desktop_command(const PlayerConfig& config,
                                                        const std::string& url) {
    if (config.desktop == DesktopBackends::Disabled)
        return std::nullopt;
    if (run_captured({config.ffplay_program, "-version"}))
        return std::vector<std::string>{config.ffplay_program, "-autoexit", url};
    if (run_captured({config.mpv_program, "--version"}))
        return std::vector<std::string>{config.mpv_program, url};
    return std::nullopt;
}

bool start_desktop(const PlayerConfig& config, const LaunchRequest& request, LauncherCells& cells) {
    auto command = desktop_command(config, request.url);
    if (!command)
        return false;
    // Standard input stays the null device: in simulator mode the terminal
    // belongs to the keyboard reader, and a player reading it would swallow keys.
    auto pid = spawn_process(*command, {ProcessGroup::Inherit, ChildOutput::Inherit});
    if (!pid)
        return false;
    log_line("[Player] Desktop player spawned successfully (PID: " + std::to_string(*pid) + ")");
    // The child goes in first: a query seeing Playing with an empty slot takes
    // it for a reconnected session, finds no session file and turns Idle.
    if (adopt_child(config, cells, request.generation, *pid, Backend::Desktop))
        set_status(cells, request.generation, PlayerStatus::playing(request.name));
    return true;
}

} // namespace

void run_launcher(const PlayerConfig& config, const LaunchRequest& request,
                  const std::shared_ptr<LauncherCells>& cells) {
    log_line("[Player] Starting VA-VU video stream: " + request.name + " (URL: " + request.url +
             ", Fallback: " + request.fallback_url + ")");
    if (auto engine = find_engine(config); engine && start_engine(config, request, *cells, *engine))
        return;
    if (start_desktop(config, request, *cells))
        return;
    log_line("[Player] All video backends failed for " + request.url);
    set_status(*cells, request.generation, PlayerStatus::error(kConnectFailedText));
}

} // namespace vavu
