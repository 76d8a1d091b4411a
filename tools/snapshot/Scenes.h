#pragma once

#include "catalog/ChannelCatalog.h"
#include "catalog/FavoritesSet.h"
#include "graphics/FrameInputs.h"
#include "graphics/Renderer.h"

#include <span>
#include <string_view>
#include <vector>

namespace vavu {

// The named screens of the developer snapshots: "guide", "guide-scrolled",
// "guide-playing", "guide-connecting", "guide-favourites", "update-checking",
// "update-available", "update-channels", "update-downloading",
// "update-failed", "exit-dialog", "now-playing", "connecting".
std::span<const std::string_view> scene_names();

// The state behind one scene; the inputs' spans point into it and into the
// catalog, so it must stay where it is while they are used.
struct SceneState {
    SceneState() = default;
    SceneState(const SceneState&) = delete;
    FavoritesSet favourites;
    std::vector<const Category*> categories;
    std::vector<const Channel*> channels;
    PlayerStatus player;
    UpdateStatus update;
    FrameInputs inputs;
};

// Fills `state` for scene `name` (volume 75, tick 42, the first category,
// two favourites). False for an unknown name.
bool prepare_scene(SceneState& state, std::string_view name, const ChannelCatalog& catalog);

// Paints scene `name` from `catalog` into `renderer`. False for an unknown
// name.
bool render_scene(Renderer& renderer, std::string_view name, const ChannelCatalog& catalog);

} // namespace vavu
