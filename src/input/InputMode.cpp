/*
 * Picks the keyboard reader or the event-device reader from the simulator flag and the framebuffer
 * probe, then starts it next to the command pipe reader; both use copies of the one sender.
 */
#include "input/InputMode.h"

#include "base/Paths.h"
#include "base/Thread.h"
#include "input/CommandPipeReader.h"
#include "input/EventDeviceReader.h"
#include "input/KeyboardReader.h"

namespace vavu {

InputMode choose_input_mode(SimulatorForced forced, const std::string& fb_path) {
    if (forced == SimulatorForced::Yes || !path_exists(fb_path))
        return InputMode::Keyboard;
    return InputMode::EventDevices;
}

void start_input_threads(const ActionSender& sender, InputMode mode) {
    if (mode == InputMode::Keyboard)
        spawn_detached([sender] { run_keyboard_reader(sender); });
    else
        spawn_detached([sender] { run_event_device_reader(sender); });
    spawn_detached([sender] { run_command_pipe_reader(sender); });
}

} // namespace vavu
