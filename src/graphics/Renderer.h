#pragma once

#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "graphics/GlyphCache.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vavu {

// The software canvas: the back buffer plus the embedded font and its glyph
// cache. Coordinates are signed, origin top-left; everything is clipped to
// the buffer, so callers may pass rectangles partly or wholly off-screen.
// Shapes overwrite pixels; only text edges blend. Main thread only.
class Renderer {
  public:
    // Allocates a width × height back buffer filled near-black and loads the
    // embedded font; a font that fails to parse ends the program.
    Renderer(std::uint32_t width, std::uint32_t height);
    // The same with another font (tests); ends the program when it fails.
    Renderer(std::uint32_t width, std::uint32_t height, std::span<const unsigned char> font_bytes);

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

    // Sum of the glyph advances at `size`, truncated to whole pixels.
    int text_width(std::string_view text, float size);
    // Paints `text` with its line box's top-left at (x, y) and returns the pen
    // position after the last glyph, so a text may be continued from there.
    int draw_text(std::string_view text, int x, int y, std::uint32_t colour, float size);
    // Draws `text` centred in the span [x0, x0 + span).
    void draw_centered(std::string_view text, int x0, int span, int y, std::uint32_t colour,
                       float size);
    // Length in bytes of what remains of `text` after removing characters from
    // its end while it is wider than `limit` and longer than 3 bytes.
    size_t fitting_length(std::string_view text, float size, int limit);
    // `text` cut to `limit` as above, with "..." appended when anything was cut.
    std::string truncate_to_width(std::string_view text, float size, int limit);

    // A reusable string for composing texts; its capacity survives between
    // frames, so composing allocates nothing once it has grown.
    std::string& scratch();

  private:
    const Glyph& glyph_for(char32_t character, float size);
    void blit_glyph(const Glyph& glyph, int left, int top, std::uint32_t colour);

    Bitmap m_buffer;
    std::unique_ptr<Font> m_font;
    GlyphCache m_cache;
    std::string m_scratch;
};

} // namespace vavu
