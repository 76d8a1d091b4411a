#pragma once

#include "base/Result.h"
#include "graphics/Glyph.h"

#include <cstdint>
#include <memory>
#include <span>

namespace vavu {

// A TrueType font parsed from memory with FreeType. Outlines are rendered
// unhinted with 8-bit anti-aliased coverage, and advances are the font's own
// design units scaled linearly, so measured widths do not depend on hinting.
class Font {
  public:
    // `bytes` must outlive the font (the embedded font is static).
    static Result<std::unique_ptr<Font>> load(std::span<const unsigned char> bytes);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Glyph 0 (the missing-glyph box) for characters the font lacks.
    std::uint32_t glyph_index(char32_t character) const;
    // Horizontal advance of `glyph` at `size` pixels.
    float advance(std::uint32_t glyph, float size) const;
    // The horizontal-header ascender at `size` pixels (0.8 × size without one).
    float ascent(float size) const;
    // How far left of the pen any glyph's bitmap may start at `size` (≤ 0),
    // from the font's bounding box: a text whose pen has passed an edge by
    // more than this can show nothing more beyond it.
    int left_overhang(float size) const;
    // Rasterises `glyph` at `size` pixels; no caching.
    Glyph rasterize(std::uint32_t glyph, float size);

  private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace vavu
