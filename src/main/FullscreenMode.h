#pragma once

#include "catalog/Channel.h"
#include "input/Action.h"
#include "main/ShellPorts.h"

#include <chrono>
#include <cstdint>
#include <span>

namespace vavu {

// Watching a channel full screen. While the engine connects, the connecting
// page is drawn every 50 ms pass; once its marker appears the program stops
// drawing altogether and leaves the framebuffer to the decoder. Runs on the
// main thread in place of the guide loop and returns when the user goes back
// or the stream dies.
class FullscreenMode {
  public:
    static constexpr auto kPassInterval = std::chrono::milliseconds(50);
    static constexpr auto kStatusGrace = std::chrono::seconds(8);

    // `view` is the guide's channel view of the iteration the mode is entered
    // from; `selection` is the guide's selection, moved in place by channel
    // switches so the guide shows the last channel watched.
    FullscreenMode(ShellPorts ports, ActionReceiver& actions, std::span<const Channel* const> view,
                   size_t& selection);

    void run();

  private:
    enum class Next { Stay, Leave };

    // Starts the current channel and restarts the wait for its video.
    void start_stream();
    void draw_or_yield();
    Next handle(Action action);
    void switch_to(size_t index);
    Next check_stream_alive();
    void leave_by_user();

    ShellPorts m_ports;
    ActionReceiver& m_actions;
    std::span<const Channel* const> m_view;
    size_t& m_selection;
    Channel m_channel;
    SystemPort::Clock::time_point m_started{};
    bool m_active = false;
    std::uint32_t m_pass = 0;
};

} // namespace vavu
