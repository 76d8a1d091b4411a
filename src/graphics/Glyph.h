#pragma once

#include <cstdint>
#include <vector>

namespace vavu {

// One rasterised glyph at one pixel size: an 8-bit coverage bitmap plus its
// placement. `ymin` is the distance from the baseline up to the bitmap's
// bottom edge; `xmin` the offset of its left edge from the pen position.
struct Glyph {
    int xmin = 0;
    int ymin = 0;
    int width = 0;
    int height = 0;
    // The font's unscaled advance × size / units per em, not rounded.
    float advance = 0.0f;
    std::vector<std::uint8_t> coverage; // width × height, row 0 at the top

    bool operator==(const Glyph&) const = default;
};

} // namespace vavu
