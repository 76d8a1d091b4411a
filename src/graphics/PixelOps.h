#pragma once

#include <cstdint>

namespace vavu {

// Per-pixel formulas on 0xAARRGGBB words. Each result is opaque.

constexpr std::uint32_t pixel_channel(std::uint32_t colour, int shift) {
    return (colour >> shift) & 0xFF;
}

// Text edge: out = (src × c + dst × (255 − c)) / 255 per colour channel,
// rounded down. Red and blue share one word as two 16-bit lanes (each sum is
// at most 255 × 255, so no lane carries into the other), and x / 255 is
// (x + x / 256 + 1) / 256, exact for every x up to 65534.
constexpr std::uint32_t blend_coverage(std::uint32_t src, std::uint32_t dst,
                                       std::uint32_t coverage) {
    const std::uint32_t keep = 255 - coverage;
    std::uint32_t rb = (src & 0x00FF00FF) * coverage + (dst & 0x00FF00FF) * keep;
    std::uint32_t g = ((src >> 8) & 0xFF) * coverage + ((dst >> 8) & 0xFF) * keep;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF) + 0x00010001) >> 8) & 0x00FF00FF;
    g = (g + (g >> 8) + 1) >> 8;
    return 0xFF000000 | rb | (g << 8);
}

// Modal darkening: each colour channel divided by 3, rounded down, as
// v × 171 / 512 (exact for 0-255) on red and blue together in one word; the
// low lane's product stays below 2^16, so the lanes never mix.
constexpr std::uint32_t dim_pixel(std::uint32_t p) {
    const std::uint32_t rb = (((p & 0x00FF00FF) * 171) >> 9) & 0x007F007F;
    const std::uint32_t g = ((((p >> 8) & 0xFF) * 171) >> 9) << 8;
    return 0xFF000000 | rb | g;
}

// 80 % of 0xFF111827 over `p`: ⌊(old + 4k) / 5⌋ per channel.
constexpr std::uint32_t translucent_pixel(std::uint32_t p) {
    const std::uint32_t r = (pixel_channel(p, 16) + 4 * 0x11) / 5;
    const std::uint32_t g = (pixel_channel(p, 8) + 4 * 0x18) / 5;
    const std::uint32_t b = (pixel_channel(p, 0) + 4 * 0x27) / 5;
    return 0xFF000000 | (r << 16) | (g << 8) | b;
}

} // namespace vavu
