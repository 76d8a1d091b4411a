/*
 * Checks text measuring and drawing against the embedded fonts directly: widths, glyph placement
 * from the ascent, the glyph cache, fallback to the symbol font and to the missing-glyph box,
 * malformed UTF-8, and truncation with an ellipsis. Each test builds its reference from Font,
 * Typeface or Glyph data and compares it with what a Renderer measures or paints. Drawing usually
 * goes over a kBg fill, so ink_box and expect_glyph_at can tell drawn pixels from the background.
 */
#include "base/Text.h"

#include "ScreenFixture.h"
#include "assets/Embedded.h"
#include "graphics/Font.h"
#include "graphics/PixelOps.h"
#include "graphics/Renderer.h"
#include "graphics/Typeface.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vavu {
namespace {

constexpr std::uint32_t kBg = 0xFF0F172A;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kAmber = 0xFFF59E0B;

std::unique_ptr<Font> load(std::span<const unsigned char> bytes) {
    auto font = Font::load(bytes);
    EXPECT_TRUE(font.has_value());
    return std::move(*font);
}

std::unique_ptr<Font> embedded() {
    return load(embedded_font());
}

// Sum of the scaled advances, truncated once at the end.
int summed_width(const Typeface& typeface, std::string_view text, float size) {
    // Accumulates in float and truncates once, which can exceed the sum of per-glyph truncations;
    // for example, advances of 7.6 and 7.6 give 15 here but 14 when each is cut.
    float sum = 0;
    for (size_t pos = 0; pos < text.size();)
        sum += typeface.advance(typeface.glyph_id(next_code_point(text, pos)), size);
    return int(sum);
}

// The pixels `glyph` leaves when blended at (left, top) over kBg in `colour`.
void expect_glyph_at(const Renderer& r, const Glyph& glyph, int left, int top,
                     std::uint32_t colour) {
    // An empty glyph would let the pixel loop pass without checking anything.
    ASSERT_GT(glyph.width * glyph.height, 0);
    for (int row = 0; row < glyph.height; ++row)
        for (int col = 0; col < glyph.width; ++col) {
            // Coverage is row-major, with width bytes per row.
            const std::uint32_t c = glyph.coverage[size_t(row * glyph.width + col)];
            // Zero and full coverage must match exactly; partial coverage must match
            // blend_coverage over kBg.
            const std::uint32_t want = c == 0     ? kBg
                                       : c == 255 ? colour
                                                  : blend_coverage(colour, kBg, c);
            ASSERT_EQ(r.back_buffer().at(left + col, top + row), want) << row << "," << col;
        }
}

TEST(Font, EmbeddedMetrics) {
    auto font = embedded();
    EXPECT_FLOAT_EQ(font->ascent(2048), 1901.0f);
    // The ascent scales with size / 2048, so at size 16 it is 1901 × 16 / 2048 ≈ 14.85.
    EXPECT_FLOAT_EQ(font->ascent(16), 1901.0f * 16 / 2048);
    EXPECT_NE(font->glyph_index(U'Đ'), 0u);
    EXPECT_NE(font->glyph_index(U'ệ'), 0u);
    // Glyph index 0 means the font lacks the character.
    EXPECT_EQ(font->glyph_index(U'\U0001F4FA'), 0u); // 📺 is not in the font
    // Advances scale linearly with the size, unhinted.
    const std::uint32_t m = font->glyph_index(U'm');
    EXPECT_FLOAT_EQ(font->advance(m, 20) * 2, font->advance(m, 40));
}

TEST(Text, WidthTruncatesTheSumOnly) {
    Renderer r(64, 64);
    const Typeface typeface(embedded(), load(embedded_symbol_font()));
    EXPECT_EQ(r.text_width("", 16), 0);
    for (std::string_view text : {"VA-VU", "Đang kiểm tra...", "iiiiiiiiiiiiiiii", "📺 Danh Mục"}) {
        EXPECT_EQ(r.text_width(text, 13), summed_width(typeface, text, 13)) << text;
        int per_glyph = 0;
        for (size_t pos = 0; pos < text.size();)
            per_glyph += int(typeface.advance(typeface.glyph_id(next_code_point(text, pos)), 13));
        // Truncating once can only give a width at least as large as truncating per glyph.
        EXPECT_GE(r.text_width(text, 13), per_glyph) << text;
    }
}

TEST(Text, PlacementFollowsAscentAndGlyphMetrics) {
    Renderer r(200, 60);
    auto font = embedded();
    r.fill_rect(0, 0, 200, 60, kBg);
    const int pen = r.draw_text("Hg", 20, 10, kWhite, 16);
    const Glyph h = font->rasterize(font->glyph_index(U'H'), 16);
    const Glyph g = font->rasterize(font->glyph_index(U'g'), 16);
    // The returned pen is the start x plus each glyph's advance, truncated separately.
    EXPECT_EQ(pen, 20 + int(h.advance) + int(g.advance));
    const test::Box box = test::ink_box(r.back_buffer(), kBg, 0, 0, 200, 60);
    const float ascent = font->ascent(16);
    // A glyph's top row lands at y + round(ascent - (ymin + height)), so 'H' sets the ink's top
    // edge and the descending 'g' its bottom edge.
    EXPECT_EQ(box.top, 10 + int(std::round(ascent - float(h.ymin + h.height))));
    EXPECT_EQ(box.bottom, 10 + int(std::round(ascent - float(g.ymin + g.height))) + g.height - 1);
    EXPECT_EQ(box.left, 20 + h.xmin);
    EXPECT_LE(box.right, 20 + r.text_width("Hg", 16));
}

TEST(Text, CachedPixelsMatchFreshRasterisation) {
    Renderer r(120, 40);
    auto font = embedded();
    for (int pass = 0; pass < 2; ++pass) { // second pass draws from the cache
        r.fill_rect(0, 0, 120, 40, kBg);
        r.draw_text("ẫ", 10, 5, 0xFF06B6D4, 22);
    }
    const Glyph glyph = font->rasterize(font->glyph_index(U'ẫ'), 22);
    // The same placement rule as fresh drawing locates the cached glyph.
    const int top = 5 + int(std::round(font->ascent(22) - float(glyph.ymin + glyph.height)));
    expect_glyph_at(r, glyph, 10 + glyph.xmin, top, 0xFF06B6D4);
}

// The six pictographs of the interface texts come from the symbol font, in
// the text's colour, on the main font's baseline, with the symbol font's
// advance; from the cache as when fresh.
TEST(Text, PictographsComeFromTheSymbolFont) {
    auto main = embedded();
    auto symbols = load(embedded_symbol_font());
    const std::pair<char32_t, std::string_view> pictographs[] = {
        {U'📺', "📺"}, {U'⭐', "⭐"}, {U'🔊', "🔊"}, {U'⏳', "⏳"}, {U'⏰', "⏰"}, {U'✅', "✅"}};
    for (const auto& [c, text] : pictographs) {
        // None of these is in the main font, so only the symbol font can supply them.
        EXPECT_EQ(main->glyph_index(c), 0u);
        const std::uint32_t index = symbols->glyph_index(c);
        ASSERT_NE(index, 0u);
        const Glyph glyph = symbols->rasterize(index, 20);
        // The glyph comes from the symbol font, but its vertical place comes from the main font's
        // ascent.
        const int top = 8 + int(std::round(main->ascent(20) - float(glyph.ymin + glyph.height)));
        Renderer r(120, 50);
        for (int pass = 0; pass < 2; ++pass) {
            r.fill_rect(0, 0, 120, 50, kBg);
            EXPECT_EQ(r.draw_text(text, 30, 8, kAmber, 20), 30 + int(glyph.advance));
            EXPECT_EQ(r.text_width(text, 20), int(glyph.advance));
            expect_glyph_at(r, glyph, 30 + glyph.xmin, top, kAmber);
        }
    }
    // Nothing else is taken from it.
    EXPECT_EQ(symbols->glyph_index(U'A'), 0u);
    EXPECT_EQ(symbols->glyph_index(U'🚀'), 0u);
}

TEST(Text, EmptyTextAndClippedTextWriteNothingOutside) {
    Renderer r(50, 20);
    r.fill_rect(0, 0, 50, 20, kBg);
    // Empty text returns the pen unchanged at x 5.
    EXPECT_EQ(r.draw_text("", 5, 5, kWhite, 16), 5);
    EXPECT_TRUE(test::ink_box(r.back_buffer(), kBg, 0, 0, 50, 20).empty());
    r.draw_text("WWWWWWWWWW", -30, -8, kWhite, 22); // runs off three edges
    r.draw_text("WWWWWWWWWW", 30, 12, kWhite, 22);
    // The second text lies partly inside the bitmap and still leaves ink.
    EXPECT_FALSE(test::ink_box(r.back_buffer(), kBg, 0, 0, 50, 20).empty());
}

TEST(Text, CharacterOfNeitherFontDrawsTheBoxWithItsAdvance) {
    Renderer r(100, 40);
    auto font = embedded();
    r.fill_rect(0, 0, 100, 40, kBg);
    // 🚀 is in neither font, so the main font's glyph 0 is drawn with that glyph's advance.
    const int pen = r.draw_text("🚀", 10, 5, kWhite, 20);
    EXPECT_EQ(pen, 10 + int(font->advance(0, 20)));
    const Glyph box = font->rasterize(0, 20);
    ASSERT_GT(box.width, 0);
    const test::Box ink = test::ink_box(r.back_buffer(), kBg, 0, 0, 100, 40);
    // The edges are inclusive, hence the +1 when comparing the extent with the box glyph's size.
    EXPECT_EQ(ink.right - ink.left + 1, box.width);
    EXPECT_EQ(ink.bottom - ink.top + 1, box.height);
}

TEST(Text, MalformedUtf8NeverOverreads) {
    Renderer r(100, 30);
    // "A", then a three-byte lead with only one continuation byte, a byte that is never valid in
    // UTF-8, and a two-byte lead cut off at the end.
    const std::string broken = std::string("A\xE1\xBA") + "\xFF" + "\xC3";
    EXPECT_GT(r.text_width(broken, 12), 0);
    r.draw_text(broken, 0, 0, kWhite, 12);
    EXPECT_EQ(r.truncate_to_width(broken, 12, 1000), broken);
}

TEST(Truncate, Cases) {
    Renderer r(10, 10);
    EXPECT_EQ(r.truncate_to_width("VTV1", 15, 1000), "VTV1");
    EXPECT_EQ(r.truncate_to_width("", 15, 0), "");
    // At width 0 the cut stops once at most three bytes remain: "abcdef" keeps "abc", "ĐĐĐĐ" keeps
    // one two-byte Đ, and "abc" comes back whole.
    EXPECT_EQ(r.truncate_to_width("abcdef", 15, 0), "abc...");
    EXPECT_EQ(r.truncate_to_width("abc", 15, 0), "abc");
    EXPECT_EQ(r.truncate_to_width("ĐĐĐĐ", 15, 0), "Đ..."); // 8 → 6 → 4 → 2 bytes
    const std::string long_name(40, 'M');
    const std::string cut = r.truncate_to_width(long_name, 15, 543);
    ASSERT_TRUE(cut.ends_with("..."));
    const std::string kept = cut.substr(0, cut.size() - 3);
    // The kept part fits in 543 pixels, one more M would not, and fitting_length reports the same
    // byte count.
    EXPECT_LE(r.text_width(kept, 15), 543);
    EXPECT_GT(r.text_width(kept + "M", 15), 543);
    EXPECT_EQ(r.fitting_length(long_name, 15, 543), kept.size());
}

} // namespace
} // namespace vavu
