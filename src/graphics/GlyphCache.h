#pragma once

#include "graphics/Font.h"
#include "graphics/Glyph.h"

#include <cstdint>
#include <unordered_map>

namespace vavu {

// Rasterised glyphs keyed by (glyph index, pixel size). A hit returns exactly
// what Font::rasterize would produce; after the first frame every lookup is a
// hit, so steady-state frames neither rasterise nor allocate.
class GlyphCache {
  public:
    explicit GlyphCache(Font& font) : m_font(font) {}

    const Glyph& get(std::uint32_t glyph, float size);
    size_t size() const { return m_glyphs.size(); }

  private:
    Font& m_font;
    std::unordered_map<std::uint64_t, Glyph> m_glyphs;
};

} // namespace vavu
