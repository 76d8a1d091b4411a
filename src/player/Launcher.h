#pragma once

#include "player/Player.h"
#include "player/PlayerConfig.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vavu {

// One start attempt, as copied onto the launcher thread.
struct LaunchRequest {
    std::string name;
    std::string url;
    std::string fallback_url;
    std::string frequency;
    // The generation of LauncherCells this start belongs to.
    std::uint64_t generation = 0;
};

// Body of the launcher thread: starts the engine script, or else a desktop
// player, and reports through the shared cells. Ends after one attempt.
void run_launcher(const PlayerConfig& config, const LaunchRequest& request,
                  const std::shared_ptr<LauncherCells>& cells);

} // namespace vavu
