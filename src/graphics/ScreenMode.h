#pragma once

#include <cstdint>

namespace vavu {

// Top-level state of the guide. Full-screen video is a loop of its own, not a
// mode.
enum class ScreenMode : std::uint8_t {
    Guide,
    NowPlaying,
    UpdateDialog,
    ExitDialog,
};

} // namespace vavu
