#pragma once

#include <cstdint>

namespace vavu {

// Per-pixel formulas on 0xAARRGGBB words. Each result is opaque.

constexpr std::uint32_t pixel_channel(std::uint32_t colour, int shift) {
    return (colour >> shift) & 0xFF;
}

// Text edge: out = (src × c + dst × (255 − c)) / 255 per colour channel,
// rounded down.
constexpr std::uint32_t blend_coverage(std::uint32_t src, std::uint32_t dst,
                                       std::uint32_t coverage) {
    std::uint32_t out = 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8)
        out |=
            ((pixel_channel(src, shift) * coverage + pixel_channel(dst, shift) * (255 - coverage)) /
             255)
            << shift;
    return out;
}

// Modal darkening: each colour channel divided by 3, rounded down.
constexpr std::uint32_t dim_pixel(std::uint32_t p) {
    return 0xFF000000 | ((pixel_channel(p, 16) / 3) << 16) | ((pixel_channel(p, 8) / 3) << 8) |
           (pixel_channel(p, 0) / 3);
}

// 80 % of 0xFF111827 over `p`: ⌊(old + 4k) / 5⌋ per channel.
constexpr std::uint32_t translucent_pixel(std::uint32_t p) {
    const std::uint32_t r = (pixel_channel(p, 16) + 4 * 0x11) / 5;
    const std::uint32_t g = (pixel_channel(p, 8) + 4 * 0x18) / 5;
    const std::uint32_t b = (pixel_channel(p, 0) + 4 * 0x27) / 5;
    return 0xFF000000 | (r << 16) | (g << 8) | b;
}

} // namespace vavu
