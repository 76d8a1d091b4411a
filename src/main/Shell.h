#pragma once

#include "catalog/CatalogLoader.h"
#include "catalog/FavoritesStore.h"
#include "graphics/ScreenMode.h"
#include "graphics/UpdateStatus.h"
#include "input/Action.h"
#include "main/FrameDamage.h"
#include "main/Navigation.h"
#include "main/ShellPorts.h"
#include "main/SleepTimer.h"
#include "ota/UpdateEvent.h"

#include <optional>
#include <string>
#include <vector>

namespace vavu {

// The main thread's whole user-interface state and what every action does to
// it. One `run_iteration` is one pass of the 16 ms main loop; nothing here is
// shared with other threads except through the two queues and the ports.
class Shell {
  public:
    Shell(ShellPorts ports, LoadedCatalog catalog, FavoritesSet favorites,
          FavoritesLocation favorites_location, ActionReceiver actions);

    // One main-loop iteration, frame pacing included.
    void run_iteration();
    [[noreturn]] void run_forever();

    // Applies one action in the current mode (already logged by the caller).
    void apply(Action action);

    // Read access for tests and the frame snapshot.
    ScreenMode mode() const { return m_mode; }
    GuidePosition position() const { return m_position; }
    const UpdateStatus& update_status() const { return m_update_status; }
    const std::optional<std::string>& pending_update_url() const { return m_pending_update_url; }
    const SleepTimer& sleep_timer() const { return m_sleep_timer; }
    const FavoritesSet& favorites() const { return m_favorites; }
    const ChannelCatalog& catalog() const { return m_catalog.catalog; }
    std::span<const Channel* const> view() const { return m_view; }
    std::span<const Category* const> categories() const { return m_categories; }
    UpdateEventSender update_sender() const { return m_update_sender; }
    // What the current frame shows (as of the last iteration's queries); a
    // frame rendered from it is what the display holds after the iteration.
    FrameInputs frame_inputs() const;

  private:
    Shell(ShellPorts ports, LoadedCatalog catalog, FavoritesSet favorites,
          FavoritesLocation favorites_location, ActionReceiver actions,
          std::pair<UpdateEventSender, UpdateEventReceiver> update_queue);

    void check_sleep_timer();
    void drain_update_events();
    void apply_update_event(UpdateEvent event);
    void rebuild_views();
    void drain_actions();
    void refresh_frame_state();
    void draw();

    void apply_in_guide(Action action);
    void apply_in_now_playing(Action action);
    void apply_in_update_dialog(Action action);
    void apply_in_exit_dialog(Action action);
    bool apply_in_every_mode(Action action);

    void play_selected();
    void toggle_selected_favorite();
    void request_update_check();
    void confirm_update_install();
    void request_exit();

    ShellPorts m_ports;
    LoadedCatalog m_catalog;
    FavoritesSet m_favorites;
    FavoritesLocation m_favorites_location;
    ActionReceiver m_actions;
    UpdateEventSender m_update_sender;
    UpdateEventReceiver m_update_events;

    std::vector<const Category*> m_categories;
    std::vector<const Channel*> m_view;
    GuidePosition m_position;
    ScreenMode m_mode = ScreenMode::Guide;
    UpdateStatus m_update_status = UpdateIdle{};
    std::optional<std::string> m_pending_update_url;
    PackageSignature m_pending_update_signature;
    SleepTimer m_sleep_timer;
    std::uint32_t m_frame_counter = 0;
    PlayerStatus m_player_status;
    std::uint64_t m_elapsed_seconds = 0;
    int m_volume = 0;
    // Bumped whenever the catalog or the favourites change: frames refer to
    // them by pointer, so only this tells a still screen from a changed one.
    std::uint64_t m_content_revision = 0;
    FrameDamage m_damage;
};

} // namespace vavu
