#include "main/RealPorts.h"

#include "base/Log.h"
#include "base/Paths.h"
#include "base/Thread.h"
#include "graphics/Screens.h"
#include "main/FramePacer.h"
#include "ota/PackageInstaller.h"
#include "ota/UpdateCheck.h"
#include "player/PlayerConfig.h"

namespace vavu {

namespace {

// Claims a one-of-a-kind slot; false when it is taken.
bool claim(std::atomic<bool>& running) {
    bool expected = false;
    return running.compare_exchange_strong(expected, true);
}

} // namespace

void PlayerPlayback::start_stream(const Channel& channel) {
    m_player.start_stream(channel.name, channel.stream_url, channel.fallback_url,
                          channel.frequency);
}

void FramebufferDisplay::draw_frame(const FrameInputs& inputs) {
    render_frame(m_renderer, inputs);
    present();
}

void FramebufferDisplay::draw_connecting_page(std::string_view channel_name,
                                              std::uint32_t pass_counter) {
    render_connecting_page(m_renderer, channel_name, pass_counter);
    present();
}

void FramebufferDisplay::idle() {
    if (m_window)
        m_window->pump_events();
}

void FramebufferDisplay::present() {
    m_framebuffer.present(m_renderer.back_buffer());
    if (m_window)
        m_window->present(m_renderer.back_buffer());
}

ThreadWorkers::ThreadWorkers()
    : m_check_body([](UpdateEventSender sender, std::string catalog_path) {
          run_update_check(std::move(sender), std::move(catalog_path));
      }) {}

bool ThreadWorkers::start_update_check(UpdateEventSender sender, std::string catalog_path) {
    if (!claim(*m_check_running))
        return false;
    spawn_detached([sender = std::move(sender), path = std::move(catalog_path),
                    running = m_check_running, body = m_check_body]() mutable {
        // The check reports into a queue of its own; its event is passed on
        // only once the flag is clear. Were the flag cleared after the send,
        // a request applied in between would find a check "running" that
        // has already reported, and the dialog would wait for nothing.
        auto [own_sender, own_events] = UpdateEventQueue::create();
        body(own_sender, std::move(path));
        running->store(false);
        while (auto event = own_events.try_receive())
            (void)sender.send(std::move(*event));
    });
    return true;
}

bool ThreadWorkers::start_update_install(std::string download_url, PackageSignature signature) {
    if (!claim(*m_install_running))
        return false;
    spawn_detached([url = std::move(download_url), signature = std::move(signature),
                    running = m_install_running]() mutable {
        run_update_install(std::move(url), OtaConfig{}, std::move(signature));
        running->store(false);
    });
    return true;
}

void RealSystem::sleep_for(std::chrono::nanoseconds duration) {
    sleep_monotonic(duration);
}

bool RealSystem::stream_marker_exists() {
    return path_exists(kPlayingMarkerPath);
}

void RealSystem::exit_process(int status) {
    exit_now(status);
}

} // namespace vavu
