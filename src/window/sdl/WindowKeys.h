#pragma once

#include "input/Action.h"

#include <cstdint>
#include <optional>

namespace vavu {

// The action of a key pressed in the window, by SDL key code (the character
// the key types on the user's layout): arrows as the d-pad, Enter and Space
// as A, Backspace and Escape as B, Page Up / Page Down as L1 / R1, keypad
// plus and minus for the volume, and the terminal simulator's letters for
// everything else. Keys held with Ctrl, Alt or the system key belong to the
// desktop and map to nothing.
std::optional<Action> window_key_action(std::int32_t keycode, std::uint16_t modifiers);

} // namespace vavu
