#include "window/sdl/WindowKeys.h"

#include "input/KeyboardReader.h"

#include <SDL_keyboard.h>

namespace vavu {

std::optional<Action> window_key_action(std::int32_t keycode, std::uint16_t modifiers) {
    if (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))
        return std::nullopt;
    switch (keycode) {
    case SDLK_UP:
        return Action::Up;
    case SDLK_DOWN:
        return Action::Down;
    case SDLK_LEFT:
        return Action::Left;
    case SDLK_RIGHT:
        return Action::Right;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Action::Confirm;
    case SDLK_BACKSPACE:
    case SDLK_ESCAPE:
        return Action::Cancel;
    case SDLK_PAGEUP:
        return Action::PrevCategory;
    case SDLK_PAGEDOWN:
        return Action::NextCategory;
    case SDLK_KP_MINUS:
        return Action::VolumeDown;
    case SDLK_KP_PLUS:
        return Action::VolumeUp;
    default:
        break;
    }
    // Printable keys carry their character as the code; the terminal's
    // table is the one place that says what a letter does.
    if (keycode > 0 && keycode < 0x80)
        return keyboard_key_action(static_cast<unsigned char>(keycode));
    return std::nullopt;
}

} // namespace vavu
