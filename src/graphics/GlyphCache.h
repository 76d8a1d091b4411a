#pragma once

#include "graphics/Glyph.h"
#include "graphics/Typeface.h"

#include <cstdint>
#include <unordered_map>

namespace vavu {

// Rasterised glyphs keyed by (glyph id, pixel size). A hit returns exactly
// what Typeface::rasterize would produce; after the first frame every lookup is a
// hit, so steady-state frames neither rasterise nor allocate.
class GlyphCache {
  public:
    explicit GlyphCache(Typeface& typeface) : m_typeface(typeface) {}

    const Glyph& get(std::uint32_t glyph, float size);
    size_t size() const { return m_glyphs.size(); }

  private:
    Typeface& m_typeface;
    std::unordered_map<std::uint64_t, Glyph> m_glyphs;
};

} // namespace vavu
