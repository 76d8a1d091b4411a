/*
 * Decodes raw event records field by field and maps the key and button codes that the program uses
 * to actions.
 */
#include "input/InputEvent.h"

#include <cstring>

namespace vavu {

InputEvent decode_input_event(const unsigned char* record) {
    InputEvent event;
    // The fields follow the 16-byte time stamp: type at 16, code at 18, value at 20. Copying with
    // memcpy means the record needs no particular alignment.
    std::memcpy(&event.type, record + 16, sizeof event.type);
    std::memcpy(&event.code, record + 18, sizeof event.code);
    std::memcpy(&event.value, record + 20, sizeof event.value);
    return event;
}

std::optional<Action> key_code_action(std::uint16_t code) {
    // Some actions have more than one code, such as Cancel from both the escape key and the south
    // button, and volume from both the keys and the shoulder buttons. Every code not listed yields
    // no action.
    switch (code) {
    case 1:
        return Action::Cancel; // KEY_ESC
    case 103:
        return Action::Up; // KEY_UP
    case 105:
        return Action::Left; // KEY_LEFT
    case 106:
        return Action::Right; // KEY_RIGHT
    case 108:
        return Action::Down; // KEY_DOWN
    case 114:
        return Action::VolumeDown; // KEY_VOLUMEDOWN
    case 115:
        return Action::VolumeUp; // KEY_VOLUMEUP
    case 304:
        return Action::Cancel; // BTN_SOUTH (B)
    case 305:
        return Action::Confirm; // BTN_EAST (A)
    case 307:
        return Action::ToggleFavorite; // BTN_NORTH
    case 308:
        return Action::OtaUpdate; // BTN_WEST
    case 310:
        return Action::PrevCategory; // BTN_TL
    case 311:
        return Action::NextCategory; // BTN_TR
    case 312:
        return Action::VolumeDown; // BTN_TL2
    case 313:
        return Action::VolumeUp; // BTN_TR2
    case 314:
        return Action::MuteToggle; // BTN_SELECT
    case 315:
        return Action::NowPlayingToggle; // BTN_START
    case 316:
        return Action::Exit; // BTN_MODE
    default:
        return std::nullopt;
    }
}

} // namespace vavu
