#include "input/InputMode.h"

#include "base/Thread.h"
#include "input/CommandPipeReader.h"
#include "input/EventDeviceReader.h"
#include "input/KeyboardReader.h"

#include <sys/stat.h>

namespace vavu {

InputMode choose_input_mode(SimulatorForced forced, const std::string& fb_path) {
    struct stat status {};
    if (forced == SimulatorForced::Yes || ::stat(fb_path.c_str(), &status) != 0)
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
