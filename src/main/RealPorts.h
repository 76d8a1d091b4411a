#pragma once

#include "graphics/Framebuffer.h"
#include "graphics/Renderer.h"
#include "main/ShellPorts.h"
#include "player/AudioControl.h"
#include "player/Player.h"
#include "window/DesktopWindow.h"

#include <atomic>
#include <functional>
#include <memory>

namespace vavu {

// The shell's ports wired to the real player, display, workers and clock.

class PlayerPlayback final : public PlaybackPort {
  public:
    PlayerPlayback(Player& player, AudioControl& audio) : m_player(player), m_audio(audio) {}
    void start_stream(const Channel& channel) override;
    void stop_playback() override { m_player.stop_playback(); }
    PlayerStatus query_status() override { return m_player.query_status(); }
    void query_status_into(PlayerStatus& out) override { m_player.query_status_into(out); }
    std::optional<std::chrono::steady_clock::time_point> stream_start_time() override {
        return m_player.stream_start_time();
    }
    int volume() override { return m_audio.volume(); }
    void change_volume(int delta) override { m_audio.change_volume(delta); }

  private:
    Player& m_player;
    AudioControl& m_audio;
};

// Every frame goes to the framebuffer and, in the simulator on a desktop, to
// the window as well: both show the same back buffer.
class FramebufferDisplay final : public DisplayPort {
  public:
    FramebufferDisplay(Framebuffer& framebuffer, Renderer& renderer,
                       DesktopWindow* window = nullptr)
        : m_framebuffer(framebuffer), m_renderer(renderer), m_window(window) {}
    void draw_frame(const FrameInputs& inputs) override;
    void draw_connecting_page(std::string_view channel_name, std::uint32_t pass_counter) override;
    void reset_pan() override { m_framebuffer.reset_pan(); }
    void idle() override;

  private:
    void present();

    Framebuffer& m_framebuffer;
    Renderer& m_renderer;
    DesktopWindow* m_window;
};

// Starts update workers on detached threads, at most one of each kind at a
// time; a worker clears its flag when it ends (an install that succeeds ends
// the whole process instead). A check's event reaches the shell only after
// its flag is clear, so a request made once the event has been seen always
// starts a new check.
class ThreadWorkers final : public WorkerPort {
  public:
    // The check worker's body; tests hand in their own.
    using CheckBody = std::function<void(UpdateEventSender, std::string catalog_path)>;

    ThreadWorkers();
    explicit ThreadWorkers(CheckBody check_body) : m_check_body(std::move(check_body)) {}

    bool start_update_check(UpdateEventSender sender, std::string catalog_path) override;
    bool start_update_install(std::string download_url, PackageSignature signature) override;

  private:
    CheckBody m_check_body;
    std::shared_ptr<std::atomic<bool>> m_check_running = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> m_install_running =
        std::make_shared<std::atomic<bool>>(false);
};

class RealSystem final : public SystemPort {
  public:
    Clock::time_point now() override { return Clock::now(); }
    void sleep_for(std::chrono::nanoseconds duration) override;
    bool stream_marker_exists() override;
    void exit_process(int status) override;
};

} // namespace vavu
