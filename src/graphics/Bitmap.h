#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vavu {

// A width × height block of 0xAARRGGBB pixels, row-major, row 0 at the top.
// Allocated once; its size never changes afterwards.
struct Bitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;

    Bitmap() = default;
    Bitmap(std::uint32_t w, std::uint32_t h, std::uint32_t fill)
        : width(w), height(h), pixels(size_t(w) * h, fill) {}

    std::uint32_t at(std::uint32_t x, std::uint32_t y) const {
        return pixels[size_t(y) * width + x];
    }
    std::uint32_t* row(std::uint32_t y) { return pixels.data() + size_t(y) * width; }
    const std::uint32_t* row(std::uint32_t y) const { return pixels.data() + size_t(y) * width; }
};

} // namespace vavu
