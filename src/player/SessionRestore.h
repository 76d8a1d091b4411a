#pragma once

#include "player/Player.h"
#include "player/PlayerConfig.h"

#include <chrono>
#include <cstdint>

namespace vavu {

// Looks for a background session left by an earlier run (once, at start-up).
// A live engine PID gives Playing with the stored station, frequency and a
// start time that continues the session's running time; a dead one deletes
// the file; a missing or unparsable file gives an idle player (an unparsable
// file stays until the next stop deletes it).
RestoredSession restore_session(const PlayerConfig& config);

// Monotonic time stamp `elapsed_seconds` before `now`, or `now` itself when
// that is not representable.
std::chrono::steady_clock::time_point start_time_before(std::chrono::steady_clock::time_point now,
                                                        std::uint64_t elapsed_seconds);

} // namespace vavu
