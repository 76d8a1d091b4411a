/*
 * Builds the state for each named developer screen from a catalog and paints it. prepare_scene
 * first checks the name against a fixed list. It then sets a common base: every category plus a
 * favourites category, two favourite channels, and a fixed volume and tick. Guide-specific changes
 * and then overlay changes go on top, and the category and channel lists are copied into the frame
 * inputs last. render_scene does this on a local SceneState and draws either the connecting page
 * or a full frame.
 */
#include "Scenes.h"

#include "catalog/FavoritesSet.h"
#include "graphics/FrameInputs.h"
#include "graphics/Screens.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vavu {
namespace {

constexpr std::array<std::string_view, 13> kScenes = {
    "guide",
    "guide-scrolled",
    "guide-playing",
    "guide-connecting",
    "guide-favourites",
    "update-checking",
    "update-available",
    "update-channels",
    "update-downloading",
    "update-failed",
    "exit-dialog",
    "now-playing",
    "connecting",
};

// This category is appended last, and only when the catalog has channels; select_category
// recognises its id "fav" and filters by the favourites set instead of by category.
const Category kFavourites{"fav", "Yêu Thích ⭐", "Favorites ⭐"};

// Rebuilds the channel list for the category at index. An index past the end counts as "all",
// which takes every channel; "fav" takes favourited channels, and any other id matches
// Channel::category. The stored pointers point into catalog, so it must outlive s.
void select_category(SceneState& s, const ChannelCatalog& catalog, size_t index) {
    s.channels.clear();
    const std::string_view id =
        index < s.categories.size() ? std::string_view(s.categories[index]->id) : "all";
    for (const Channel& c : catalog.channels) {
        const bool member =
            id == "all" || (id == "fav" ? s.favourites.contains(c.id) : c.category == id);
        if (member)
            s.channels.push_back(&c);
    }
    s.inputs.category_index = index;
}

void prepare(SceneState& s, const ChannelCatalog& catalog) {
    for (const Category& c : catalog.categories)
        s.categories.push_back(&c);
    if (!catalog.channels.empty()) {
        s.favourites.insert(catalog.channels.front().id);
        // The first and the middle channel become favourites; with a single channel both inserts
        // name the same id.
        s.favourites.insert(catalog.channels[catalog.channels.size() / 2].id);
        s.categories.push_back(&kFavourites);
    }
    select_category(s, catalog, 0);
    s.inputs.volume = 75;
    s.inputs.frame_counter = 42;
    s.inputs.favorites = &s.favourites;
    s.inputs.player_status = &s.player;
    s.inputs.update_status = &s.update;
}

std::string_view selected_name(const SceneState& s) {
    // Yields an empty name when the selection is past the list, for example guide-scrolled's
    // selection 9 in a category with fewer than ten channels.
    return s.inputs.selection < s.channels.size()
               ? std::string_view(s.channels[s.inputs.selection]->name)
               : "";
}

void apply_guide_scene(SceneState& s, const ChannelCatalog& catalog, std::string_view name) {
    if (name == "guide-scrolled")
        s.inputs.selection = 9;
    if (name == "guide-playing" || name == "now-playing") {
        s.player = PlayerStatus::playing(std::string(selected_name(s)));
        s.inputs.elapsed_seconds = 3723;
    }
    if (name == "guide-connecting")
        s.player = PlayerStatus::connecting(std::string(selected_name(s)));
    if (name == "guide-favourites") {
        // When the catalog has no channels, favourites is not appended and this picks the
        // catalog's last category; with no categories at all, size() - 1 wraps and select_category
        // falls back to "all".
        select_category(s, catalog, s.categories.size() - 1);
        s.inputs.sleep_choice = 1;
        s.inputs.sleep_active = true;
        s.inputs.sleep_remaining_seconds = 754;
    }
}

void apply_overlay_scene(SceneState& s, std::string_view name) {
    // All five update scenes open the update dialog; the checks that follow choose which status it
    // shows.
    if (name.starts_with("update-"))
        s.inputs.mode = ScreenMode::UpdateDialog;
    if (name == "update-checking")
        s.update = UpdateChecking{};
    if (name == "update-available")
        s.update = UpdateAvailable{"1.1.0", "https://updates.va-vu.invalid/va-vu-1.1.0.zip"};
    if (name == "update-channels")
        s.update = UpdateChannelsUpdated{1824};
    if (name == "update-downloading")
        s.update = UpdateDownloading{0.5f};
    if (name == "update-failed")
        s.update = UpdateFailed{"curl exit status: 6 (could not resolve host)"};
    if (name == "exit-dialog")
        s.inputs.mode = ScreenMode::ExitDialog;
    if (name == "now-playing")
        s.inputs.mode = ScreenMode::NowPlaying;
}

} // namespace

std::span<const std::string_view> scene_names() {
    return kScenes;
}

bool prepare_scene(SceneState& s, std::string_view name, const ChannelCatalog& catalog) {
    if (std::find(kScenes.begin(), kScenes.end(), name) == kScenes.end())
        return false;
    prepare(s, catalog);
    apply_guide_scene(s, catalog, name);
    apply_overlay_scene(s, name);
    // These spans are taken only after every change to the vectors, because a later push_back
    // could move their storage and leave the spans dangling.
    s.inputs.categories = s.categories;
    s.inputs.channels = s.channels;
    return true;
}

bool render_scene(Renderer& renderer, std::string_view name, const ChannelCatalog& catalog) {
    SceneState s;
    if (!prepare_scene(s, name, catalog))
        return false;
    // "connecting" is the only scene drawn as a standalone page rather than a frame, and it shows
    // the selected channel's name.
    if (name == "connecting")
        render_connecting_page(renderer, selected_name(s), 6);
    else
        render_frame(renderer, s.inputs);
    return true;
}

} // namespace vavu
