#pragma once

#include "catalog/ChannelCatalog.h"
#include "graphics/Renderer.h"

#include <span>
#include <string_view>

namespace vavu {

// The named screens of the developer snapshots: "guide", "guide-scrolled",
// "guide-playing", "guide-connecting", "guide-favourites", "update-checking",
// "update-available", "update-channels", "update-downloading",
// "update-failed", "exit-dialog", "now-playing", "connecting".
std::span<const std::string_view> scene_names();

// Paints scene `name` from `catalog` into `renderer`. False for an unknown
// name.
bool render_scene(Renderer& renderer, std::string_view name, const ChannelCatalog& catalog);

} // namespace vavu
