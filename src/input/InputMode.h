#pragma once

#include "input/Action.h"
#include "input/InputDefaults.h"

#include <string>

namespace vavu {

// Which reader turns the user's keys into actions.
enum class InputMode {
    Keyboard,     // simulator: single keys on standard input
    EventDevices, // the console's buttons through /dev/input/event*
};

enum class SimulatorForced { No, Yes };

// The keyboard when the simulator is forced or `fb_path` does not exist;
// otherwise the event devices, even when the display itself is unusable.
InputMode choose_input_mode(SimulatorForced forced,
                            const std::string& fb_path = kFramebufferProbePath);

// Starts, as detached threads, the reader for `mode` and the command pipe
// reader, each with its own sender. A thread that cannot be created is fatal.
void start_input_threads(const ActionSender& sender, InputMode mode);

} // namespace vavu
