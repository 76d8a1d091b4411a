#include "main/App.h"

#include "base/Log.h"
#include "input/Action.h"
#include "input/InputMode.h"
#include "main/DeviceModel.h"
#include "main/FramePacer.h"

#include <chrono>

namespace vavu {

namespace {

void print_banner()
{
    log_line("==================================================");
    log_line("=== Starting VA-VU Vietnam & Global Live Player ===");
    log_line("==================================================");
}

} // namespace

int run_app()
{
    print_banner();
    bool is_brick = detect_is_brick();
    (void)is_brick;
    bool simulator_forced = simulator_forced_by_environment();
    auto [action_sender, actions] = ActionQueue::create();
    start_input_threads(action_sender,
                        choose_input_mode(simulator_forced ? SimulatorForced::Yes : SimulatorForced::No));
    for (;;) {
        auto t0 = std::chrono::steady_clock::now();
        while (auto action = actions.try_receive())
        {
            log_line("[Main] Received action: " + std::string(action_name(*action)));
            if (*action == Action::Exit) {
                log_line("[Main] Clean exit (not playing).");
                exit_now(0);
            }
        }
        sleep_monotonic(frame_sleep_for(std::chrono::steady_clock::now() - t0));
    }
}

} // namespace vavu
