#pragma once

#include "input/Action.h"

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace vavu::test {

// Receives until `count` actions arrived or `timeout` passed.
std::vector<Action> wait_for_actions(ActionReceiver& receiver, std::size_t count,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Everything queued right now, after a short grace period for stragglers.
std::vector<Action> drain_after(ActionReceiver& receiver, std::chrono::milliseconds grace);

// A 24-byte device record with the given fields (time stamp zero).
std::string input_record(std::uint16_t type, std::uint16_t code, std::int32_t value);

} // namespace vavu::test

namespace vavu {
// Lets failing expectations show actions by name.
inline void PrintTo(Action action, std::ostream* out) {
    *out << action_name(action);
}
} // namespace vavu
