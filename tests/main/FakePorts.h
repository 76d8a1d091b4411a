/*
 * Test doubles for the shell's four ports. Each one records calls in public fields instead of
 * acting, so tests can script inputs and read back what the shell asked for. FakePlayback holds a
 * status that start and stop move. FakeDisplay counts draws. FakeWorkers can refuse overlapping
 * jobs while keep_running is set. FakeSystem is a clock whose sleeps advance time and can run a
 * hook that stands in for outside events.
 */
#pragma once

#include "main/ShellPorts.h"

#include <functional>
#include <string>
#include <vector>

namespace vavu::test {

// Records what the shell asks of the player.
class FakePlayback final : public PlaybackPort {
  public:
    // Setting connecting here means the next query_status reports it without further scripting.
    void start_stream(const Channel& channel) override {
        calls.push_back("start " + channel.name);
        status = PlayerStatus::connecting(channel.name);
    }
    void stop_playback() override {
        calls.push_back("stop");
        status = PlayerStatus::idle();
    }
    // Counts queries so tests can check how often the shell polls the player.
    PlayerStatus query_status() override {
        ++status_queries;
        return status;
    }
    std::optional<std::chrono::steady_clock::time_point> stream_start_time() override {
        return start_time;
    }
    int volume() override { return level; }
    // level is not changed; tests set it directly to simulate volume changed elsewhere.
    void change_volume(int delta) override { calls.push_back("volume " + std::to_string(delta)); }

    std::vector<std::string> calls;
    PlayerStatus status;
    int status_queries = 0;
    std::optional<std::chrono::steady_clock::time_point> start_time;
    int level = 75;
};

class FakeDisplay final : public DisplayPort {
  public:
    void draw_frame(const FrameInputs& inputs) override {
        ++frames;
        last_mode = inputs.mode;
        last_channels = inputs.channels.size();
    }
    void draw_connecting_page(std::string_view name, std::uint32_t pass) override {
        connecting.emplace_back(name);
        last_pass = pass;
    }
    void reset_pan() override { ++pan_resets; }
    void idle() override { ++idles; }

    int frames = 0;
    int idles = 0;
    ScreenMode last_mode = ScreenMode::Guide;
    size_t last_channels = 0;
    std::vector<std::string> connecting;
    std::uint32_t last_pass = 0;
    int pan_resets = 0;
};

class FakeWorkers final : public WorkerPort {
  public:
    // Refuses a new check while one is marked running. With keep_running false, nothing stays
    // running, so every call is accepted.
    bool start_update_check(UpdateEventSender sender, std::string path) override {
        if (check_running)
            return false;
        checks.push_back(path);
        senders.push_back(std::move(sender));
        check_running = keep_running;
        return true;
    }
    // Same rule as the update check, tracked separately for installs.
    bool start_update_install(std::string url, PackageSignature signature) override {
        if (install_running)
            return false;
        installs.push_back(url);
        install_signatures.push_back(std::move(signature));
        install_running = keep_running;
        return true;
    }

    bool keep_running = false;
    bool check_running = false;
    bool install_running = false;
    std::vector<std::string> checks;
    std::vector<std::string> installs;
    std::vector<PackageSignature> install_signatures;
    std::vector<UpdateEventSender> senders;
};

// A manual clock: sleeping advances it; nothing really waits.
class FakeSystem final : public SystemPort {
  public:
    Clock::time_point now() override { return time; }
    // Time advances before the hook runs, so on_sleep sees the new time; duration_cast truncates
    // to the clock's tick.
    void sleep_for(std::chrono::nanoseconds duration) override {
        time += std::chrono::duration_cast<Clock::duration>(duration);
        if (on_sleep)
            on_sleep();
    }
    // Reports no marker while marker is unset.
    bool stream_marker_exists() override { return marker && marker(); }
    // Records the status instead of ending the test process.
    void exit_process(int status) override { exit_status = status; }

    Clock::time_point time = Clock::time_point{} + std::chrono::hours(100);
    std::function<bool()> marker;
    std::function<void()> on_sleep;
    std::optional<int> exit_status;
};

} // namespace vavu::test
