/*
 * Checks window_key_action against a table of SDL keycodes and modifier masks, each paired with
 * the Action it should give or with none.
 */
#include "window/sdl/WindowKeys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

namespace vavu {
namespace {

// One row: a key, the modifier bits held with it, and the expected Action, where std::nullopt
// means the key must be ignored.
struct KeyCase {
    SDL_Keycode key;
    std::uint16_t modifiers;
    std::optional<Action> expected;
};

TEST(WindowKeys, DesktopKeysAndTheTerminalLettersMapToTheButtons) {
    // Per these rows, Shift and Caps Lock leave a letter's mapping in place (Shift+= and Caps+i
    // still map). Ctrl, Alt or GUI held with a key yields no Action, so q gives PrevCategory but
    // Ctrl+q gives none.
    const KeyCase cases[] = {
        {SDLK_UP, KMOD_NONE, Action::Up},
        {SDLK_DOWN, KMOD_NONE, Action::Down},
        {SDLK_LEFT, KMOD_NONE, Action::Left},
        {SDLK_RIGHT, KMOD_NONE, Action::Right},
        {SDLK_RETURN, KMOD_NONE, Action::Confirm},
        {SDLK_KP_ENTER, KMOD_NONE, Action::Confirm},
        {SDLK_SPACE, KMOD_NONE, Action::Confirm},
        // On the desktop Escape goes back, as everywhere else; m still exits.
        {SDLK_BACKSPACE, KMOD_NONE, Action::Cancel},
        {SDLK_ESCAPE, KMOD_NONE, Action::Cancel},
        {SDLK_m, KMOD_NONE, Action::Exit},
        {SDLK_PAGEUP, KMOD_NONE, Action::PrevCategory},
        {SDLK_PAGEDOWN, KMOD_NONE, Action::NextCategory},
        {SDLK_q, KMOD_NONE, Action::PrevCategory},
        {SDLK_e, KMOD_NONE, Action::NextCategory},
        {SDLK_KP_PLUS, KMOD_NONE, Action::VolumeUp},
        {SDLK_KP_MINUS, KMOD_NONE, Action::VolumeDown},
        {SDLK_EQUALS, KMOD_LSHIFT, Action::VolumeUp}, // "+" on a US keyboard
        {SDLK_w, KMOD_NONE, Action::Up},
        {SDLK_i, KMOD_CAPS, Action::ToggleFavorite},
        {SDLK_p, KMOD_NONE, Action::NowPlayingToggle},
        {SDLK_u, KMOD_NONE, Action::OtaUpdate},
        // The desktop's own shortcuts and keys without a button.
        {SDLK_q, KMOD_LCTRL, std::nullopt},
        {SDLK_TAB, KMOD_LALT, std::nullopt},
        {SDLK_d, KMOD_RGUI, std::nullopt},
        {SDLK_TAB, KMOD_NONE, std::nullopt},
        {SDLK_F1, KMOD_NONE, std::nullopt},
        {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
        {SDLK_DELETE, KMOD_NONE, std::nullopt},
        {0x00E9, KMOD_NONE, std::nullopt}, // é on a French layout
    };
    // EXPECT goes on past a failing row, and the key name printed with the failure shows which row
    // it was.
    for (const KeyCase& c : cases)
        EXPECT_EQ(window_key_action(c.key, c.modifiers), c.expected) << SDL_GetKeyName(c.key);
}

} // namespace
} // namespace vavu
