// va-vu-icon OUT.png [SIZE]
// Draws the launcher's icon: a square SIZE pixels wide (default 128) in the
// guide's colours, with a screen shape and the product name.
#include "PngWriter.h"
#include "graphics/Palette.h"
#include "graphics/Renderer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kDefaultSize = 128;
constexpr int kMinSize = 32;
constexpr int kMaxSize = 1024;

void draw_icon(vavu::Renderer& renderer, int size) {
    namespace palette = vavu::palette;
    renderer.fill_rect(0, 0, size, size, palette::kBackground);
    // At 128 pixels the margin is 8, and the rounded panel is 112 wide with a corner radius of 21.
    const int margin = size / 16;
    renderer.fill_rounded_rect(margin, margin, size - 2 * margin, size - 2 * margin, size / 6,
                               palette::kBrandBlue);
    // A television: screen, then its stand.
    const int screen_w = size * 5 / 8;
    const int screen_h = size * 3 / 8;
    const int screen_x = (size - screen_w) / 2;
    const int screen_y = size * 3 / 16;
    // At 128 the screen is 80 by 48 at (24, 24), and the inner panel is inset by size/32 = 4 on
    // each side.
    renderer.fill_rounded_rect(screen_x, screen_y, screen_w, screen_h, size / 24, palette::kWhite);
    renderer.fill_rounded_rect(screen_x + size / 32, screen_y + size / 32, screen_w - size / 16,
                               screen_h - size / 16, size / 32, palette::kPanel);
    // A play triangle inside the screen, one row at a time.
    const int tri_h = screen_h / 2;
    // Shifted left by a third of the triangle's height so it sits near the centre; at 128, tri_x =
    // 64 - 8 = 56.
    const int tri_x = size / 2 - tri_h / 3;
    const int tri_y = screen_y + (screen_h - tri_h) / 2;
    for (int row = 0; row < tri_h; ++row) {
        const int half = tri_h / 2;
        // Reach grows and then shrinks with the row, giving a triangle that points right. At 128,
        // tri_h is 24 and half is 12, so row 0 reaches 0, row 12 reaches 21 and row 23 reaches 1.
        const int reach = (half - std::abs(row - half)) * 7 / 4;
        renderer.hline(tri_x, tri_x + reach, tri_y + row, palette::kCyan);
    }
    const float text_size = float(size) / 5.0f;
    // The name sits below the screen; at 128 its y is 77 and its size is 25.6.
    const int text_y = screen_y + screen_h + size / 24;
    renderer.draw_centered("VA-VU", 0, size, text_y, palette::kWhite, text_size);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: va-vu-icon OUT.png [SIZE]\n");
        return 2;
    }
    // std::atoi gives 0 for non-numeric text, so such a SIZE fails the range check below.
    const int size = argc == 3 ? std::atoi(argv[2]) : kDefaultSize;
    if (size < kMinSize || size > kMaxSize) {
        std::fprintf(stderr, "va-vu-icon: SIZE must be %d to %d\n", kMinSize, kMaxSize);
        return 2;
    }
    vavu::Renderer renderer{static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size)};
    draw_icon(renderer, size);
    // A failed write exits with 1, and usage errors exit with 2.
    if (auto written = vavu::write_png(argv[1], renderer.back_buffer()); !written) {
        std::fprintf(stderr, "va-vu-icon: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}
