#pragma once

#include "graphics/Bitmap.h"
#include "graphics/GlyphCache.h"
#include "graphics/Typeface.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vavu {

// The software canvas: the back buffer plus the embedded fonts and their
// glyph cache. Coordinates are signed, origin top-left; everything is clipped to
// the buffer, so callers may pass rectangles partly or wholly off-screen.
// Shapes overwrite pixels; only text edges blend. Main thread only.
class Renderer {
  public:
    // Allocates a width × height back buffer filled near-black and loads the
    // embedded fonts; a font that fails to parse ends the program.
    Renderer(std::uint32_t width, std::uint32_t height);

    std::uint32_t width() const { return m_buffer.width; }
    std::uint32_t height() const { return m_buffer.height; }
    const Bitmap& back_buffer() const { return m_buffer; }
    Bitmap& back_buffer() { return m_buffer; }

    void set_pixel(int x, int y, std::uint32_t colour);
    void fill_rect(int x, int y, int w, int h, std::uint32_t colour);
    // Writes a pixel only where dx² + dy² ≤ r², dx/dy being its distance into
    // a corner square (0 along the straight edges).
    void fill_rounded_rect(int x, int y, int w, int h, int radius, std::uint32_t colour);
    void hline(int x0, int x1, int y, std::uint32_t colour); // x0..x1 inclusive
    void vline(int x, int y0, int y1, std::uint32_t colour); // y0..y1 inclusive
    // Each of red, green and blue becomes a third of itself, rounded down.
    void dim_rect(int x, int y, int w, int h);
    // 80 % of 0xFF111827 over what is there: ⌊(old + 4k) / 5⌋ per channel.
    void translucent_bar(int x, int y, int w, int h);

    // Texts are walked only as far as a box or the buffer can show them, so a
    // huge text costs what a short one does. The limit for texts that must be
    // measured whole (to centre or right-align them): wider ones are cut to
    // their box instead.
    static constexpr int kMeasureScreens = 4;
    int measure_limit() const { return kMeasureScreens * int(width()); }

    // Sum of the glyph advances at `size`, truncated to whole pixels.
    int text_width(std::string_view text, float size);
    // Length in bytes of the part of `text` that matters in a box up to
    // measure_limit() wide: all of it when it is no wider, else its shortest
    // prefix that is wider.
    size_t visible_length(std::string_view text, float size);
    // Appends that part of `text` to `out`: a composed text then measures,
    // cuts and draws as the whole one would.
    void append_visible(std::string& out, std::string_view text, float size);
    // Bytes of `text` that draw_text from pen position `x` walks before its pen
    // has passed the right edge; nothing after them can show.
    size_t drawable_length(std::string_view text, int x, float size);
    // Paints `text` with its line box's top-left at (x, y) and returns the pen
    // position after the last glyph, so a text may be continued from there.
    // Stops once the pen has passed the right edge.
    int draw_text(std::string_view text, int x, int y, std::uint32_t colour, float size);
    // Draws `text` centred in the span [x0, x0 + span). A text wider than
    // measure_limit() is cut to the span with "..." and the rest centred.
    void draw_centered(std::string_view text, int x0, int span, int y, std::uint32_t colour,
                       float size);
    // Length in bytes of what remains of `text` after removing characters from
    // its end while it is wider than `limit` and longer than 3 bytes.
    size_t fitting_length(std::string_view text, float size, int limit);
    // Draws `text` cut to `limit` as above, with "..." after it when anything
    // was cut (the dots may pass the limit); returns the pen.
    int draw_text_cut(std::string_view text, int x, int y, std::uint32_t colour, float size,
                      int limit);
    // `text` cut to `limit` as above, with "..." appended when anything was cut.
    std::string truncate_to_width(std::string_view text, float size, int limit);

    // A reusable string for composing texts; its capacity survives between
    // frames, so composing allocates nothing once it has grown.
    std::string& scratch();

  private:
    struct Measure {
        size_t end; // bytes walked
        int width;  // their width
    };
    // Sums advances in text order and stops after the first prefix wider
    // than `limit`.
    Measure measure(std::string_view text, float size, int limit);
    float advance_of(char32_t character, float size) const;
    // The pen position from which nothing more shows.
    int pen_stop(float size) const;
    const Glyph& glyph_for(char32_t character, float size);
    void blit_glyph(const Glyph& glyph, int left, int top, std::uint32_t colour);

    Bitmap m_buffer;
    std::unique_ptr<Typeface> m_typeface; // on the heap: the cache refers to it
    GlyphCache m_cache;
    std::string m_scratch;
};

} // namespace vavu
