#include "graphics/PixelOps.h"
#include "graphics/Renderer.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

constexpr std::uint32_t kClear = 0xFF000000;
constexpr std::uint32_t kInk = 0xFF123456;

class Canvas : public testing::Test {
  protected:
    Canvas() { r.fill_rect(0, 0, 16, 12, kClear); }

    // Number of pixels holding kInk, and whether every one lies in the box.
    int inked_inside(int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (std::uint32_t y = 0; y < r.height(); ++y)
            for (std::uint32_t x = 0; x < r.width(); ++x)
                if (r.back_buffer().at(x, y) == kInk) {
                    EXPECT_TRUE(int(x) >= x0 && int(x) <= x1 && int(y) >= y0 && int(y) <= y1)
                        << x << "," << y;
                    ++count;
                }
        return count;
    }

    Renderer r{16, 12};
};

TEST_F(Canvas, NewBackBufferIsNearBlack) {
    Renderer fresh(4, 3);
    EXPECT_EQ(fresh.back_buffer().pixels.size(), 12u);
    EXPECT_EQ(fresh.back_buffer().at(3, 2), 0xFF0F0F0Fu);
}

TEST_F(Canvas, FillRectClipsWithoutWrapping) {
    struct Case {
        int x, y, w, h;
        int x0, y0, x1, y1, count;
    };
    for (const Case c : {Case{-3, -2, 5, 4, 0, 0, 1, 1, 4}, Case{14, 10, 5, 5, 14, 10, 15, 11, 4},
                         Case{2, 3, 4, 2, 2, 3, 5, 4, 8}, Case{20, 0, 3, 3, 0, 0, -1, -1, 0},
                         Case{3, 3, 0, 5, 0, 0, -1, -1, 0}, Case{3, 3, -2, 5, 0, 0, -1, -1, 0}}) {
        r.fill_rect(0, 0, 16, 12, kClear);
        r.fill_rect(c.x, c.y, c.w, c.h, kInk);
        EXPECT_EQ(inked_inside(c.x0, c.y0, c.x1, c.y1), c.count) << c.x << "," << c.y;
    }
}

TEST_F(Canvas, SetPixelOutsideIsIgnored) {
    r.set_pixel(-1, 0, kInk);
    r.set_pixel(16, 0, kInk);
    r.set_pixel(0, 12, kInk);
    r.set_pixel(15, 11, kInk);
    EXPECT_EQ(inked_inside(15, 11, 15, 11), 1);
}

TEST_F(Canvas, LinesAreInclusive) {
    r.hline(2, 5, 1, kInk);
    r.vline(9, 3, 6, kInk);
    EXPECT_EQ(inked_inside(2, 1, 9, 6), 4 + 4);
    EXPECT_EQ(r.back_buffer().at(5, 1), kInk);
    EXPECT_EQ(r.back_buffer().at(9, 6), kInk);
}

TEST(RoundedRect, CornersUntouchedEdgesFilled) {
    Renderer r(40, 40);
    r.fill_rect(0, 0, 40, 40, kClear);
    r.fill_rounded_rect(2, 3, 30, 28, 6, kInk);
    const Bitmap& b = r.back_buffer();
    for (auto [x, y] : {std::pair{2, 3}, std::pair{31, 3}, std::pair{2, 30}, std::pair{31, 30}})
        EXPECT_EQ(b.at(x, y), kClear) << x << "," << y;
    EXPECT_EQ(b.at(2, 3 + 14), kInk);  // middle of the left edge
    EXPECT_EQ(b.at(31, 3 + 14), kInk); // middle of the right edge
    EXPECT_EQ(b.at(2 + 15, 3), kInk);  // middle of the top edge
    EXPECT_EQ(b.at(17, 30), kInk);     // middle of the bottom edge
    // Inclusive bound: dx = 6, dy = 0 at the edge; dx = 4, dy = 4 passes
    // (32 ≤ 36); dx = 5, dy = 4 does not (41 > 36).
    EXPECT_EQ(b.at(2 + 2, 3 + 2), kInk);
    EXPECT_EQ(b.at(2 + 1, 3 + 2), kClear);
    EXPECT_EQ(b.at(1, 17), kClear);
    EXPECT_EQ(b.at(32, 17), kClear);
}

TEST(RoundedRect, PillAndSmallRadiusAndClipping) {
    Renderer r(20, 20);
    r.fill_rect(0, 0, 20, 20, kClear);
    // Radius 1, 3 wide: the top and bottom rows keep only the middle pixel.
    r.fill_rounded_rect(5, 5, 3, 6, 1, kInk);
    const Bitmap& b = r.back_buffer();
    EXPECT_EQ(b.at(5, 5), kClear);
    EXPECT_EQ(b.at(6, 5), kInk);
    EXPECT_EQ(b.at(7, 5), kClear);
    EXPECT_EQ(b.at(5, 7), kInk);
    EXPECT_EQ(b.at(5, 10), kClear);
    EXPECT_EQ(b.at(6, 10), kInk);
    // Partly off-screen: nothing wraps, nothing crashes.
    r.fill_rounded_rect(-10, 15, 40, 10, 4, kInk);
    EXPECT_EQ(b.at(0, 19), kInk);
    EXPECT_EQ(b.at(19, 19), kInk);
    EXPECT_EQ(b.at(0, 14), kClear);
}

TEST(PixelFormulas, BlendDimTranslucent) {
    EXPECT_EQ(blend_coverage(0xFFFFFFFF, 0xFF0F172A, 128), 0xFF878B94u); // 135, 139, 148
    EXPECT_EQ(blend_coverage(0xFF112233, 0xFFFFFFFF, 0), 0xFFFFFFFFu);
    EXPECT_EQ(blend_coverage(0xFF112233, 0x00FFFFFF, 255), 0xFF112233u);
    EXPECT_EQ(dim_pixel(0xFF1E293B), 0xFF0A0D13u);
    EXPECT_EQ(dim_pixel(0x00020202), 0xFF000000u);
    EXPECT_EQ(translucent_pixel(0xFF000000), 0xFF0D131Fu);
    EXPECT_EQ(translucent_pixel(0xFFFFFFFF), 0xFF404652u); // (255+68)/5, (255+96)/5, (255+156)/5
}

// The word-at-a-time formulas against the per-channel rules they stand for,
// over every byte value (red, green and blue each in turn, so a lane that
// leaked into its neighbour would show).
TEST(PixelFormulas, WordAtATimeMatchesPerChannelRules) {
    for (int shift : {0, 8, 16}) {
        const std::uint32_t noise = 0xFF5A3C1Eu & ~(0xFFu << shift);
        for (std::uint32_t v = 0; v < 256; ++v) {
            const std::uint32_t p = noise | (v << shift);
            const std::uint32_t expected_dim = 0xFF000000 | ((((p >> 16) & 0xFF) / 3) << 16) |
                                               ((((p >> 8) & 0xFF) / 3) << 8) | ((p & 0xFF) / 3);
            ASSERT_EQ(dim_pixel(p), expected_dim) << std::hex << p;
        }
    }
    // The vector path of a whole-screen darkening, every byte value in every
    // channel, with a row length that leaves a remainder.
    Renderer r(259, 3);
    auto& pixels = r.back_buffer().pixels;
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint32_t(i * 0x00010203u + 0x11000000u * (i & 1));
    const std::vector<std::uint32_t> before = pixels;
    r.dim_rect(0, 0, 259, 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], dim_pixel(before[i])) << i;
    // Every (source, destination, coverage) byte triple, each channel of a
    // pixel holding a different one.
    auto spread = [](std::uint32_t v) {
        return 0xFF000000 | ((255 - v) << 16) | ((v ^ 0x5A) << 8) | v;
    };
    for (std::uint32_t s = 0; s < 256; ++s)
        for (std::uint32_t d = 0; d < 256; ++d)
            for (std::uint32_t c = 0; c < 256; ++c) {
                const std::uint32_t src = spread(s), dst = spread(d);
                const std::uint32_t got = blend_coverage(src, dst, c);
                for (int shift : {0, 8, 16}) {
                    const std::uint32_t a = (src >> shift) & 0xFF, b = (dst >> shift) & 0xFF;
                    if (((got >> shift) & 0xFF) != (a * c + b * (255 - c)) / 255 ||
                        got >> 24 != 0xFF)
                        FAIL() << std::hex << src << " over " << dst << " at " << c;
                }
            }
}

TEST(PixelFormulas, DimAndTranslucentRectsStayInside) {
    Renderer r(10, 10);
    r.fill_rect(0, 0, 10, 10, 0xFF1E293B);
    r.dim_rect(-5, -5, 8, 8);
    r.translucent_bar(5, 8, 100, 100);
    const Bitmap& b = r.back_buffer();
    EXPECT_EQ(b.at(2, 2), 0xFF0A0D13u);
    EXPECT_EQ(b.at(3, 3), 0xFF1E293Bu);
    EXPECT_EQ(b.at(9, 9), translucent_pixel(0xFF1E293B));
    EXPECT_EQ(b.at(4, 9), 0xFF1E293Bu);
}

} // namespace
} // namespace vavu
