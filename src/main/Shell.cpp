/*
 * Runs the guide's main loop. Each iteration checks the sleep timer, applies update-worker events,
 * rebuilds the category and channel views, applies queued actions, draws when FrameDamage asks for
 * it and sleeps out the frame budget. Actions are routed by screen mode; confirming a channel runs
 * FullscreenMode inline, which blocks this loop until it returns. Update checks and installs run
 * as workers that report back through the shell's own update queue. m_content_revision is bumped
 * whenever the catalog or favourites change, because frames and FrameDamage see these only by
 * pointer.
 */
#include "main/Shell.h"

#include "base/Log.h"
#include "catalog/ChannelView.h"
#include "main/FramePacer.h"
#include "main/FullscreenMode.h"

namespace vavu {

// Creates the shell's own update queue. The sender goes to each started check, and the receiver is
// drained every iteration.
Shell::Shell(ShellPorts ports, LoadedCatalog catalog, FavoritesSet favorites,
             FavoritesLocation favorites_location, ActionReceiver actions)
    : Shell(ports, std::move(catalog), std::move(favorites), std::move(favorites_location),
            std::move(actions), UpdateEventQueue::create()) {}

Shell::Shell(ShellPorts ports, LoadedCatalog catalog, FavoritesSet favorites,
             FavoritesLocation favorites_location, ActionReceiver actions,
             std::pair<UpdateEventSender, UpdateEventReceiver> update_queue)
    : m_ports(ports), m_catalog(std::move(catalog)), m_favorites(std::move(favorites)),
      m_favorites_location(std::move(favorites_location)), m_actions(std::move(actions)),
      m_update_sender(std::move(update_queue.first)),
      m_update_events(std::move(update_queue.second)) {
    m_categories.reserve(m_catalog.catalog.categories.size() + 1);
    m_view.reserve(m_catalog.catalog.channels.size());
}

void Shell::run_forever() {
    for (;;)
        run_iteration();
}

void Shell::run_iteration() {
    auto t0 = m_ports.system.now();
    check_sleep_timer();
    ++m_frame_counter;
    drain_update_events();
    // Straight after the events: a new catalog leaves the views pointing into
    // the old one until they are rebuilt here.
    rebuild_views();
    drain_actions();
    draw();
    // The sleep is measured from t0, so an iteration that ran a full-screen session sleeps zero.
    m_ports.system.sleep_for(frame_sleep_for(m_ports.system.now() - t0));
}

void Shell::check_sleep_timer() {
    // Expiry stops playback only; the screen mode stays as it is.
    if (m_sleep_timer.check(m_ports.system.now()) == SleepTimer::Check::Expired)
        m_ports.playback.stop_playback();
}

void Shell::drain_update_events() {
    while (auto event = m_update_events.try_receive())
        apply_update_event(std::move(*event));
}

void Shell::apply_update_event(UpdateEvent event) {
    // The download URL and signature are kept for a later confirmation in the update dialog. Event
    // types not listed here leave the state unchanged.
    if (auto* ready = std::get_if<ManifestReady>(&event)) {
        m_pending_update_url = ready->manifest.download_url;
        m_pending_update_signature = {ready->manifest.sha256, ready->manifest.signature};
        m_update_status = UpdateAvailable{ready->manifest.version, ready->manifest.download_url};
    } else if (auto* updated = std::get_if<ChannelsUpdated>(&event)) {
        m_catalog.catalog = std::move(updated->catalog);
        // The revision tells FrameDamage that the records behind the catalog pointers may have
        // changed.
        ++m_content_revision;
        m_update_status = UpdateChannelsUpdated{m_catalog.catalog.channels.size()};
    } else if (auto* failed = std::get_if<UpdateCheckFailed>(&event)) {
        m_update_status = UpdateFailed{std::move(failed->message)};
    }
}

void Shell::rebuild_views() {
    build_category_list(m_catalog.catalog, m_favorites, m_categories);
    // The category is clamped before the channel view is built, because the view is taken from
    // that category. The selection is then clamped to the resulting view.
    m_position.category = clamp_category(m_position.category, m_categories.size());
    build_channel_view(m_catalog.catalog, m_categories, m_position.category, m_favorites, m_view);
    m_position.selection = clamp_selection(m_position.selection, m_view.size());
}

void Shell::drain_actions() {
    while (auto action = m_actions.try_receive()) {
        log_line("[Main] Received action: " + std::string(action_name(*action)));
        apply(*action);
        // Later actions of the same burst act on what the user would see
        // after this one: a new category, a favourite removed.
        rebuild_views();
    }
}

void Shell::draw() {
    refresh_frame_state();
    FrameInputs inputs = frame_inputs();
    if (m_damage.needs_drawing(inputs, m_content_revision, m_ports.system.now()))
        m_ports.display.draw_frame(inputs);
}

void Shell::refresh_frame_state() {
    auto start = m_ports.playback.stream_start_time();
    auto now = m_ports.system.now();
    m_elapsed_seconds = 0;
    // Elapsed time is zero without a start time or with one not yet in the past; a start 90.4 s
    // ago gives 90.
    if (start && now > *start)
        m_elapsed_seconds = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(now - *start).count());
    m_ports.playback.query_status_into(m_player_status);
    m_volume = m_ports.playback.volume();
}

FrameInputs Shell::frame_inputs() const {
    FrameInputs inputs;
    // Statuses and favourites are passed by pointer to members of the shell, so the inputs are
    // only good for this draw.
    inputs.categories = m_categories;
    inputs.category_index = m_position.category;
    inputs.channels = m_view;
    inputs.selection = m_position.selection;
    inputs.player_status = &m_player_status;
    inputs.update_status = &m_update_status;
    inputs.mode = m_mode;
    inputs.frame_counter = m_frame_counter;
    inputs.volume = m_volume;
    inputs.sleep_choice = m_sleep_timer.choice();
    inputs.sleep_active = m_sleep_timer.active();
    inputs.sleep_remaining_seconds = m_sleep_timer.remaining_seconds();
    inputs.favorites = &m_favorites;
    inputs.elapsed_seconds = m_elapsed_seconds;
    return inputs;
}

void Shell::apply(Action action) {
    // Favourite, volume and sleep-timer actions are handled first, so they work even in the exit
    // dialog.
    if (apply_in_every_mode(action))
        return;
    if (m_mode == ScreenMode::ExitDialog)
        return apply_in_exit_dialog(action);
    // Outside the exit dialog these two mean the same on every screen.
    if (action == Action::OtaUpdate)
        return request_update_check();
    if (action == Action::Exit)
        return request_exit();
    switch (m_mode) {
    case ScreenMode::Guide:
        return apply_in_guide(action);
    case ScreenMode::NowPlaying:
        return apply_in_now_playing(action);
    case ScreenMode::UpdateDialog:
        return apply_in_update_dialog(action);
    case ScreenMode::ExitDialog:
        return;
    }
}

// Favourites, volume and the sleep timer work the same on every screen.
bool Shell::apply_in_every_mode(Action action) {
    switch (action) {
    case Action::ToggleFavorite:
        toggle_selected_favorite();
        return true;
    case Action::VolumeDown:
        m_ports.playback.change_volume(-5);
        return true;
    case Action::VolumeUp:
        m_ports.playback.change_volume(+5);
        return true;
    case Action::MuteToggle:
        // MuteToggle is the action that steps the sleep timer.
        m_sleep_timer.step(m_ports.system.now());
        return true;
    default:
        return false;
    }
}

void Shell::apply_in_guide(Action action) {
    switch (action) {
    case Action::Confirm:
        return play_selected();
    case Action::Cancel:
        return m_ports.playback.stop_playback();
    case Action::NowPlayingToggle:
        m_mode = ScreenMode::NowPlaying;
        return;
    default:
        // Every remaining action goes to navigate, which leaves the position unchanged for actions
        // that are not navigation.
        m_position = navigate(m_position, action, m_view.size(), m_categories.size());
        return;
    }
}

void Shell::apply_in_now_playing(Action action) {
    if (action == Action::Confirm)
        play_selected();
    else if (action == Action::Cancel || action == Action::NowPlayingToggle)
        m_mode = ScreenMode::Guide;
}

void Shell::apply_in_update_dialog(Action action) {
    if (action == Action::Confirm)
        confirm_update_install();
    else if (action == Action::Cancel)
        m_mode = ScreenMode::Guide;
}

void Shell::apply_in_exit_dialog(Action action) {
    switch (action) {
    case Action::Confirm:
        log_line("[Main] Background Playback Mode selected! Audio daemon will remain active.");
        // Status 10 ends the process without stopping playback; Cancel below stops playback first
        // and exits with 0.
        return m_ports.system.exit_process(10);
    case Action::Cancel:
        log_line("[Main] Full Exit selected. Stopping playback and returning to MainUI.");
        m_ports.playback.stop_playback();
        return m_ports.system.exit_process(0);
    // Pressing Exit again, or OtaUpdate, closes the dialog and returns to the guide.
    case Action::Exit:
    case Action::OtaUpdate:
        m_mode = ScreenMode::Guide;
        return;
    default:
        return;
    }
}

void Shell::play_selected() {
    if (m_position.selection >= m_view.size())
        return;
    ScreenMode return_mode = m_mode;
    // Runs the full-screen loop right here. It moves m_position.selection in place on channel
    // switches and reads from the same action queue.
    FullscreenMode fullscreen(m_ports, m_actions, m_view, m_position.selection);
    fullscreen.run();
    // The engine and the connecting page have painted the display since the
    // last guide frame.
    m_damage.forget();
    // Returns to the screen the session was entered from, guide or now playing.
    m_mode = return_mode;
}

void Shell::toggle_selected_favorite() {
    if (m_position.selection >= m_view.size())
        return;
    toggle_favorite(m_favorites, m_view[m_position.selection]->id, m_favorites_location);
    // Favourites are reached by pointer, so only the revision lets FrameDamage see the change.
    ++m_content_revision;
}

void Shell::request_update_check() {
    m_mode = ScreenMode::UpdateDialog;
    // A check already running reports into the same dialog; a second one
    // would only race it over the catalog file. The status says "checking"
    // only when a check was started, so the dialog never waits for one that
    // does not run.
    if (m_ports.workers.start_update_check(m_update_sender, m_catalog.path))
        m_update_status = UpdateChecking{};
}

void Shell::confirm_update_install() {
    // Without a manifest from an earlier check there is nothing to install.
    if (!m_pending_update_url)
        return;
    // While an install runs, a second confirmation changes nothing.
    if (m_ports.workers.start_update_install(*m_pending_update_url, m_pending_update_signature))
        m_update_status = UpdateDownloading{0.0f};
}

void Shell::request_exit() {
    // With a stream connecting or playing, the user chooses between background playback and full
    // exit. Otherwise playback is stopped and the program exits with 0 at once.
    if (m_ports.playback.query_status().is_active()) {
        m_mode = ScreenMode::ExitDialog;
        return;
    }
    log_line("[Main] Clean exit (not playing).");
    m_ports.playback.stop_playback();
    m_ports.system.exit_process(0);
}

} // namespace vavu
