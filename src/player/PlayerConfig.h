#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace vavu {

// Fixed locations and timings of playback on the device.
inline constexpr const char* kPlayingMarkerPath = "/tmp/qm_tv_playing";
inline constexpr const char* kRadioMarkerPath = "/tmp/qm_radio_playing";
inline constexpr const char* kEnginePidPath = "/tmp/qm_tv_stream.pid";
inline constexpr const char* kSessionPath = "/tmp/qm_tv_state.json";
inline constexpr const char* kLocalEnginePath = "./bin/play_stream.sh";
inline constexpr const char* kInstalledEnginePath = "/mnt/SDCARD/Apps/va-vu/bin/play_stream.sh";
inline constexpr std::chrono::milliseconds kChildTermGrace{60};
inline constexpr std::chrono::milliseconds kPidFileTermGrace{40};
// The session record and the engine's PID file are a few hundred bytes; a
// larger file at those paths is not ours and is not read.
inline constexpr size_t kMaxStateFileBytes = 4 << 20;
inline constexpr const char* kConnectFailedText = "Không thể mở luồng video";

// Whether the launcher may fall back to ffplay/mpv when no engine script can
// be started. The backend order is the same on the device and the desktop;
// only tests switch the desktop players off.
enum class DesktopBackends { Enabled, Disabled };

// Everything the player touches outside the process, so tests can point it
// at their own files and stand-in programs.
struct PlayerConfig {
    std::string playing_marker = kPlayingMarkerPath;
    std::string radio_marker = kRadioMarkerPath;
    std::string engine_pid_file = kEnginePidPath;
    std::string session_file = kSessionPath;
    // The first of these that exists is the engine; it runs as `sh <path> url fallback`.
    std::vector<std::string> engine_candidates = {kLocalEnginePath, kInstalledEnginePath};
    std::string shell_program = "sh";
    DesktopBackends desktop = DesktopBackends::Enabled;
    std::string ffplay_program = "ffplay";
    std::string mpv_program = "mpv";
    std::string killall_program = "killall";
    // Every stray stream process is killed by these names on each stop.
    std::vector<std::string> killall_names = {"play_stream.sh", "curl", "ffmpeg", "aplay", "mpv"};
    std::chrono::milliseconds child_term_grace = kChildTermGrace;
    std::chrono::milliseconds pid_file_term_grace = kPidFileTermGrace;
};

} // namespace vavu
