/*
 * Test helpers that judge rendered frames by their pixels, plus the GuideScene fixture. ink_box
 * finds where anything differs from a background. shows_text redraws a text alone in a fresh
 * renderer and requires every pixel it inks to match the frame under test. GuideScene's
 * constructor fills the catalog and points the channel list and inputs at its own members;
 * refreshed() must be called again after those vectors change.
 */
#include "ScreenFixture.h"

#include <algorithm>
#include <cstdio>

namespace vavu::test {

Box ink_box(const Bitmap& bitmap, std::uint32_t background, int x0, int y0, int x1, int y1) {
    // Starts inverted, left at x1 and right at -1, so the first ink pixel sets all four edges;
    // with no ink, right stays negative and an empty Box is returned.
    Box box{x1, y1, -1, -1};
    for (int y = std::max(y0, 0); y < std::min<int>(y1, int(bitmap.height)); ++y)
        for (int x = std::max(x0, 0); x < std::min<int>(x1, int(bitmap.width)); ++x)
            if (bitmap.at(x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box.right < 0 ? Box{} : box;
}

bool shows_text(const Renderer& actual, std::string_view text, int x, int y, std::uint32_t colour,
                float size, std::uint32_t background) {
    Renderer expected(actual.width(), actual.height());
    const int w = expected.text_width(text, size);
    // The checked area is the text width by 1.5 × size, plus four pixels of margin on each side,
    // clipped to the frame.
    const int h = int(size * 1.5f);
    expected.fill_rect(x - 4, y - 4, w + 8, h + 8, background);
    expected.draw_text(text, x, y, colour, size);
    int inked = 0;
    for (int py = std::max(y - 4, 0); py < std::min(y + h + 4, int(actual.height())); ++py)
        for (int px = std::max(x - 4, 0); px < std::min(x + w + 4, int(actual.width())); ++px) {
            const std::uint32_t want = expected.back_buffer().at(px, py);
            // Pixels the reference leaves at the background are skipped, so other drawing around
            // the text in actual does not fail the check.
            if (want == background)
                continue;
            ++inked;
            if (actual.back_buffer().at(px, py) != want)
                return false;
        }
    // A non-empty text that inks nothing returns false.
    return inked > 0 || text.empty();
}

} // namespace vavu::test

namespace vavu::test {

GuideScene::GuideScene() {
    for (int i = 0; i < 20; ++i) {
        Channel c;
        c.id = "ch" + std::to_string(i);
        c.name = "Kênh " + std::to_string(i);
        c.short_name = "K" + std::to_string(i);
        c.frequency = "HD";
        c.category = "all";
        char colour[8];
        // Channel i gets "0000" followed by i+1 in two hex digits; for example, i 9 gives
        // "00000A".
        std::snprintf(colour, sizeof colour, "0000%02X", i + 1);
        c.color = colour;
        catalog.push_back(c);
    }
    for (const Channel& c : catalog)
        channels.push_back(&c);
    inputs.player_status = &player;
    inputs.update_status = &update;
    inputs.favorites = &favourites;
    inputs.volume = 75;
    refreshed();
}

FrameInputs& GuideScene::refreshed() {
    inputs.categories = categories;
    inputs.channels = channels;
    return inputs;
}

} // namespace vavu::test
