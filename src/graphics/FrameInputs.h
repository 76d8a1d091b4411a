#pragma once

#include "base/PlayerStatus.h"
#include "catalog/Category.h"
#include "catalog/Channel.h"
#include "catalog/FavoritesSet.h"
#include "graphics/ScreenMode.h"
#include "graphics/UpdateStatus.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vavu {

// A read-only snapshot of everything one guide frame shows. Spans and
// pointers refer to the main thread's state for the duration of the call;
// nothing is copied per frame.
struct FrameInputs {
    std::span<const Category* const> categories;
    size_t category_index = 0;
    std::span<const Channel* const> channels;
    size_t selection = 0;
    const PlayerStatus* player_status = nullptr;
    const UpdateStatus* update_status = nullptr;
    ScreenMode mode = ScreenMode::Guide;
    std::uint32_t frame_counter = 0;
    int volume = 0;
    size_t sleep_choice = 0;
    bool sleep_active = false;
    std::uint64_t sleep_remaining_seconds = 0;
    const FavoritesSet* favorites = nullptr;
    std::uint64_t elapsed_seconds = 0;
};

} // namespace vavu
