#include "main/App.h"

#include "base/Log.h"
#include "input/Action.h"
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
    auto [action_sender, actions] = ActionQueue::create();
    (void)action_sender;
    for (;;) {
        auto t0 = std::chrono::steady_clock::now();
        while (auto action = actions.try_receive())
            log_line("[Main] Received action: " + std::string(action_name(*action)));
        sleep_monotonic(frame_sleep_for(std::chrono::steady_clock::now() - t0));
    }
}

} // namespace vavu
