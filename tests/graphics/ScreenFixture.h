#pragma once

#include "graphics/Renderer.h"

#include <cstdint>
#include <string_view>

namespace vavu::test {

// The smallest box holding every pixel of `bitmap` that differs from
// `background` inside the search window [x0, x1) × [y0, y1).
struct Box {
    int left = 0;
    int top = 0;
    int right = -1; // inclusive; right < left means empty
    int bottom = -1;
    bool empty() const { return right < left; }
};
Box ink_box(const Bitmap& bitmap, std::uint32_t background, int x0, int y0, int x1, int y1);

// True when every pixel that `text` drawn at (x, y) over `background` inks in
// a fresh renderer holds the same value in `actual`.
bool shows_text(const Renderer& actual, std::string_view text, int x, int y, std::uint32_t colour,
                float size, std::uint32_t background);

} // namespace vavu::test

#include "catalog/FavoritesSet.h"
#include "graphics/FrameInputs.h"

#include <string>
#include <vector>

namespace vavu::test {

// Twenty channels "Kênh N" with swatch colour 0xFF0000NN+1 so a row's swatch
// tells which channel it shows, in one category "Tất Cả".
struct GuideScene {
    GuideScene();
    GuideScene(const GuideScene&) = delete;

    std::vector<Channel> catalog;
    Category all{"all", "Tất Cả", "All"};
    std::vector<const Category*> categories{&all};
    std::vector<const Channel*> channels;
    FavoritesSet favourites;
    PlayerStatus player;
    UpdateStatus update;
    FrameInputs inputs;

    // Points the spans at the current vectors (call after changing them).
    FrameInputs& refreshed();
};

} // namespace vavu::test
