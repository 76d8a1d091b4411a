/*
 * Checks the pure helpers behind the guide without a renderer: parsing swatch colour text,
 * choosing short labels, counting visible rows and scrolling, bar heights, sleep labels, progress
 * scaling and clock text.
 */
#include "graphics/GuideRules.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vavu {
namespace {

// One optional leading plus, then hex digits of either case whose value fits 32 bits once leading
// zeros are set aside. Alpha is forced to FF, so "12345678" gives 0xFF345678. Anything else, such
// as "100000000", a second sign, a prefix, a space or a stray letter, gives 0xFF0284C7.
TEST(GuideRules, SwatchColourParsing) {
    struct Case {
        const char* text;
        std::uint32_t colour;
    };
    for (const Case c :
         {Case{"FF0000", 0xFFFF0000}, Case{"+FF0000", 0xFFFF0000}, Case{"ff0000", 0xFFFF0000},
          Case{"12345678", 0xFF345678}, Case{"0", 0xFF000000}, Case{"00000000FFFFFFFF", 0xFFFFFFFF},
          Case{"#FF0000", 0xFF0284C7}, Case{"", 0xFF0284C7}, Case{"+", 0xFF0284C7},
          Case{"-", 0xFF0284C7}, Case{"-1", 0xFF0284C7}, Case{"++1", 0xFF0284C7},
          Case{"0xFF", 0xFF0284C7}, Case{" FF", 0xFF0284C7}, Case{"FFG", 0xFF0284C7},
          Case{"100000000", 0xFF0284C7}, Case{"+00000000012345678", 0xFF345678},
          Case{"0000000001234567X", 0xFF0284C7}, Case{"0000", 0xFF000000}})
        EXPECT_EQ(parse_swatch_colour(c.text), c.colour) << '"' << c.text << '"';
}

// short_name wins when set. Otherwise the name up to its first '-' is used, trailing space kept. A
// name with no dash is kept whole, and an empty prefix or empty name gives "TV".
TEST(GuideRules, ShortLabel) {
    Channel c;
    c.short_name = "VTV1";
    c.name = "ignored - x";
    EXPECT_EQ(short_label(c), "VTV1");
    c.short_name.clear();
    c.name = "VTV1 HD - Thời sự";
    EXPECT_EQ(short_label(c), "VTV1 HD ");
    c.name = "Không gạch";
    EXPECT_EQ(short_label(c), "Không gạch");
    c.name = "-Đầu";
    EXPECT_EQ(short_label(c), "TV");
    c.name.clear();
    EXPECT_EQ(short_label(c), "TV");
}

// 566 pixels give 7 rows and 614 give 8; any height, even negative, gives at least 1. Scrolling
// starts at selection - rows + 1 once the selection passes the last row, for example 9 - 7 + 1 =
// 3.
TEST(GuideRules, VisibleRowsAndScrolling) {
    EXPECT_EQ(visible_rows(720 - 154), 7u);
    EXPECT_EQ(visible_rows(768 - 154), 8u);
    EXPECT_EQ(visible_rows(10), 1u);
    EXPECT_EQ(visible_rows(-500), 1u);
    for (size_t s = 0; s < 7; ++s)
        EXPECT_EQ(first_shown_index(s, 7), 0u);
    EXPECT_EQ(first_shown_index(7, 7), 1u);
    EXPECT_EQ(first_shown_index(9, 7), 3u);
}

// Across ticks up to the largest 32-bit value, every height stays within 3 to 24.
TEST(GuideRules, EqualiserBarsStayInRange) {
    int lowest = 99, highest = 0;
    for (std::uint32_t tick : {0u, 1u, 42u, 1000u, 123456u, 4294967295u})
        for (int b = 0; b < 8; ++b) {
            const int h = equaliser_bar_height(tick, b);
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    EXPECT_GE(lowest, 3);
    EXPECT_LE(highest, 24);
    // t = 0: |0.3 cos 0 + 0.7 × 0.5| = 0.65 → ⌊15.6⌋.
    EXPECT_EQ(equaliser_bar_height(0, 0), 15);
}

// These heights hold only if each float multiply and add is rounded on its own.
TEST(GuideRules, EqualiserRoundsEveryFloatStep) {
    // Ticks at which a fused multiply-add (one rounding for a × b + c) gives
    // a bar one pixel taller or shorter than rounding each step.
    struct Case {
        std::uint32_t tick;
        int bar;
        int height;
    };
    for (const Case c : {Case{5681, 7, 14}, Case{5713, 1, 14}, Case{7144, 1, 4}, Case{7260, 2, 11},
                         Case{7318, 6, 7}, Case{7334, 3, 7}, Case{8838, 1, 20}, Case{9125, 2, 13}})
        EXPECT_EQ(equaliser_bar_height(c.tick, c.bar), c.height) << c.tick << " bar " << c.bar;
}

// An out-of-range sleep choice gives an empty label. Progress truncates, and negative or NaN input
// gives 0. Clock hours do not wrap, so 100 hours prints as 100, and append_number pads with zeros
// to the given width.
TEST(GuideRules, SleepLabelsProgressAndClock) {
    EXPECT_EQ(sleep_label(0), "Tắt");
    EXPECT_EQ(sleep_label(2), "30m");
    EXPECT_EQ(sleep_label(4), "60m");
    EXPECT_EQ(sleep_label(5), "");
    EXPECT_EQ(scaled_progress(0.456f, 100), 45u);
    EXPECT_EQ(scaled_progress(0.5f, 392), 196u);
    EXPECT_EQ(scaled_progress(-0.2f, 100), 0u);
    EXPECT_EQ(scaled_progress(std::nanf(""), 100), 0u);
    std::string text;
    append_clock(text, 0);
    text += ' ';
    append_clock(text, 3723);
    text += ' ';
    append_clock(text, 100 * 3600 + 59);
    text += ' ';
    append_number(text, 7, 2);
    EXPECT_EQ(text, "00:00:00 01:02:03 100:00:59 07");
}

} // namespace
} // namespace vavu
