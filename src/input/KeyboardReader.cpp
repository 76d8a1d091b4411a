/*
 * Turns single bytes from a keyboard stream into actions. keyboard_key_action maps a byte
 * case-insensitively, and run_keyboard_reader reads the stream one byte at a time and forwards
 * each mapped action to the sender.
 */
#include "input/KeyboardReader.h"

#include <cctype>
#include <cerrno>
#include <thread>
#include <unistd.h>

namespace vavu {

std::optional<Action> keyboard_key_action(unsigned char byte) {
    // Bytes outside ASCII never map to an action, so lower-casing never sees them.
    if (byte >= 0x80)
        return std::nullopt;
    switch (std::tolower(byte)) {
    case 'w':
        return Action::Up;
    case 's':
        return Action::Down;
    case 'a':
        return Action::Left;
    case 'd':
        return Action::Right;
    case '\n':
    case ' ':
    case 'j':
        return Action::Confirm;
    case 'b':
    case 'k':
        return Action::Cancel;
    case 'u':
    case 'x':
        return Action::OtaUpdate;
    case 'i':
    case 'y':
        return Action::ToggleFavorite;
    case 'q':
    case '[':
        return Action::PrevCategory;
    case 'e':
    case ']':
        return Action::NextCategory;
    case '-':
    case '_':
        return Action::VolumeDown;
    case '+':
    case '=':
        return Action::VolumeUp;
    case 'p':
        return Action::NowPlayingToggle;
    // 27 is the ASCII escape byte.
    case 27:
    case 'm':
        return Action::Exit;
    default:
        return std::nullopt;
    }
}

void run_keyboard_reader(ActionSender sender, int fd, std::chrono::milliseconds backoff) {
    for (;;) {
        unsigned char byte = 0;
        ssize_t got = ::read(fd, &byte, 1);
        // Only a full one-byte read is mapped. A read cut short by a signal (-1 with EINTR) is
        // retried at once, while end of input or any other error waits for the backoff first, so a
        // closed stream does not spin.
        if (got == 1) {
            if (auto action = keyboard_key_action(byte))
                sender.send(*action);
        } else if (got == 0 || errno != EINTR) {
            std::this_thread::sleep_for(backoff);
        }
    }
}

} // namespace vavu
