/*
 * Runs the full-screen viewing loop. On every 50 ms pass it either draws the connecting page or,
 * once the stream marker exists, only idles the display, then handles at most one queued action
 * and checks whether the stream is still active. A channel switch copies the new channel, moves
 * the shared selection in place and restarts both the stream and its grace period. The loop ends
 * on Cancel or Exit, which stop playback and reset the pan, or when the stream is inactive after
 * the grace period, which leaves playback as it is.
 */
#include "main/FullscreenMode.h"

#include "base/Log.h"

namespace vavu {

// Copies the channel at `selection`, so `selection` must index into `view`.
FullscreenMode::FullscreenMode(ShellPorts ports, ActionReceiver& actions,
                               std::span<const Channel* const> view, size_t& selection)
    : m_ports(ports), m_actions(actions), m_view(view), m_selection(selection),
      m_channel(*view[selection]) {}

void FullscreenMode::run() {
    log_line("[Main] Entering Fullscreen TV Video Mode: " + m_channel.name + " (" +
             m_channel.stream_url + ")");
    start_stream();
    for (;;) {
        ++m_pass;
        draw_or_yield();
        m_ports.system.sleep_for(kPassInterval);
        if (auto action = m_actions.try_receive(); action && handle(*action) == Next::Leave)
            break;
        if (check_stream_alive() == Next::Leave)
            break;
    }
    log_line("[Main] Resumed TV Guide UI rendering");
}

void FullscreenMode::start_stream() {
    m_ports.playback.start_stream(m_channel);
    m_started = m_ports.system.now();
    m_active = false;
}

void FullscreenMode::draw_or_yield() {
    // Once the marker has been seen, nothing is drawn until start_stream clears m_active.
    if (m_active)
        return m_ports.display.idle();
    if (m_ports.system.stream_marker_exists()) {
        log_line("[Main] Stream active! Yielding /dev/fb0 to FFmpeg.");
        m_active = true;
        return m_ports.display.idle();
    }
    m_ports.display.draw_connecting_page(m_channel.name, m_pass);
}

FullscreenMode::Next FullscreenMode::handle(Action action) {
    switch (action) {
    case Action::Up:
    case Action::Left:
    case Action::PrevCategory:
        // Channel moves stop at either end of the view and never wrap; categories play no part
        // here.
        if (m_selection > 0)
            switch_to(m_selection - 1);
        return Next::Stay;
    case Action::Down:
    case Action::Right:
    case Action::NextCategory:
        if (m_selection + 1 < m_view.size())
            switch_to(m_selection + 1);
        return Next::Stay;
    case Action::Cancel:
    case Action::Exit:
        leave_by_user();
        return Next::Leave;
    case Action::VolumeDown:
        m_ports.playback.change_volume(-5);
        return Next::Stay;
    case Action::VolumeUp:
        m_ports.playback.change_volume(+5);
        return Next::Stay;
    default:
        return Next::Stay;
    }
}

void FullscreenMode::switch_to(size_t index) {
    m_selection = index;
    m_channel = *m_view[index];
    log_line("[Main] Fast channel switch to: " + m_channel.name);
    start_stream();
}

FullscreenMode::Next FullscreenMode::check_stream_alive() {
    // E.g. a channel switched to 5 s ago stays whatever its status is, while 9 s after the switch
    // an inactive status ends the mode.
    if (m_ports.system.now() - m_started <= kStatusGrace)
        return Next::Stay;
    if (m_ports.playback.query_status().is_active())
        return Next::Stay;
    log_line("[Main] Stream stopped or lost connection. Exiting fullscreen.");
    return Next::Leave;
}

void FullscreenMode::leave_by_user() {
    log_line("[Main] Exiting Fullscreen TV Video Mode...");
    m_ports.playback.stop_playback();
    m_ports.display.reset_pan();
}

} // namespace vavu
