#pragma once

#include "input/Action.h"
#include "input/InputDefaults.h"

#include <chrono>
#include <optional>

namespace vavu {

// The action of one byte typed on the simulator's keyboard (letters in either
// case; the line end confirms), if any.
std::optional<Action> keyboard_key_action(unsigned char byte);

// Thread body: reads `fd` (standard input, left in line mode) one byte at a
// time and sends the mapped actions without logging. At end of input or on a
// read error it sleeps `backoff` and tries again, forever.
[[noreturn]] void run_keyboard_reader(ActionSender sender, int fd = 0,
                                      std::chrono::milliseconds backoff = kKeyboardBackoff);

} // namespace vavu
