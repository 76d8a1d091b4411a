/*
 * Starts the program. It detects the device model and simulator request, opens the display and
 * sizes the renderer to it, and creates the action queue and the input threads. It then restores
 * the player session and reads the volume, catalog and favourites, and hands all of them as ports
 * to the shell, whose loop runs forever. The action sender is shared by the input threads and, in
 * the simulator, the desktop window, while the shell owns the receiving end. Everything built here
 * lives on this stack frame for the whole run, so the references the ports hold stay valid.
 */
#include "main/App.h"

#include "base/Log.h"
#include "catalog/CatalogLoader.h"
#include "catalog/FavoritesStore.h"
#include "graphics/Framebuffer.h"
#include "graphics/Renderer.h"
#include "input/InputMode.h"
#include "main/DeviceModel.h"
#include "main/RealPorts.h"
#include "main/Shell.h"
#include "player/AudioControl.h"
#include "player/Player.h"
#include "player/SessionRestore.h"
#include "window/DesktopWindow.h"

#include <csignal>

namespace vavu {

namespace {

void print_banner() {
    log_line("==================================================");
    log_line("=== Starting VA-VU Vietnam & Global Live Player ===");
    log_line("==================================================");
}

Framebuffer open_display(bool is_brick, bool simulator_forced) {
    FramebufferConfig config;
    config.model = is_brick ? DeviceModel::Brick : DeviceModel::SmartPro;
    config.simulator = simulator_forced ? SimulatorRequest::Forced : SimulatorRequest::Auto;
    return Framebuffer::open(config);
}

} // namespace

int run_app() {
    // A launcher that stops reading our log must not kill the program (and
    // with it a background stream's bookkeeping); writes then just fail.
    std::signal(SIGPIPE, SIG_IGN);
    print_banner();
    bool is_brick = detect_is_brick();
    bool simulator_forced = simulator_forced_by_environment();
    Framebuffer framebuffer = open_display(is_brick, simulator_forced);
    // The renderer takes its size from the opened framebuffer, so the display must be opened
    // first.
    Renderer renderer(framebuffer.width(), framebuffer.height());

    auto [action_sender, actions] = ActionQueue::create();
    start_input_threads(action_sender, choose_input_mode(simulator_forced ? SimulatorForced::Yes
                                                                          : SimulatorForced::No));

    PlayerConfig player_config;
    // The session is restored with the same config the player is built from.
    Player player(player_config, restore_session(player_config));
    AudioControl audio(read_system_volume());

    LoadedCatalog catalog = load_catalog();
    FavoritesSet favorites = load_favorites();

    // Only a simulator has a window: on the device the panel shows the frames.
    std::unique_ptr<DesktopWindow> window;
    if (framebuffer.is_simulator())
        window = open_desktop_window({framebuffer.width(), framebuffer.height()}, action_sender);

    PlayerPlayback playback(player, audio);
    FramebufferDisplay display(framebuffer, renderer, window.get());
    ThreadWorkers workers;
    RealSystem system;
    Shell shell({playback, display, workers, system}, std::move(catalog), std::move(favorites),
                FavoritesLocation{}, std::move(actions));
    shell.run_forever();
}

} // namespace vavu
