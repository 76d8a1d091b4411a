/*
 * Maps each Action to its enumerator name through a table indexed by the enum's underlying value.
 */
#include "input/Action.h"

#include <array>

namespace vavu {

std::string_view action_name(Action action) {
    // The order must match the enum's declaration exactly: entry n names the enumerator with value
    // n. Adding an action to the enum without adding its name at the same place shifts every later
    // name.
    static constexpr std::array<std::string_view, 15> names = {"Up",
                                                               "Down",
                                                               "Left",
                                                               "Right",
                                                               "Confirm",
                                                               "Cancel",
                                                               "OtaUpdate",
                                                               "ToggleFavorite",
                                                               "PrevCategory",
                                                               "NextCategory",
                                                               "VolumeDown",
                                                               "VolumeUp",
                                                               "NowPlayingToggle",
                                                               "MuteToggle",
                                                               "Exit"};
    auto index = static_cast<size_t>(action);
    // A value outside the 15 entries can only come from casting an arbitrary byte to Action; it
    // gives "Unknown" instead of reading past the array.
    return index < names.size() ? names[index] : "Unknown";
}

} // namespace vavu
