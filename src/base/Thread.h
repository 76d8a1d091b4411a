#pragma once

#include "base/Log.h"

#include <system_error>
#include <thread>
#include <utility>

namespace vavu {

// Starts `body` on a thread nobody joins. A thread that cannot be created
// ends the program: every caller (readers, workers, launchers) is essential.
template <typename Body> void spawn_detached(Body body) {
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error&) {
        fatal("failed to spawn thread");
    }
}

} // namespace vavu
