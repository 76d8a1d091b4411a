/*
 * Memoises rasterize results for each glyph and size pair.
 */
#include "graphics/GlyphCache.h"

#include <bit>

namespace vavu {

const Glyph& GlyphCache::get(std::uint32_t glyph, float size) {
    // The glyph id fills the high 32 bits and the float's bit pattern the low 32, so each distinct
    // size gets its own key.
    const std::uint64_t key = (std::uint64_t(glyph) << 32) | std::bit_cast<std::uint32_t>(size);
    auto it = m_glyphs.find(key);
    if (it == m_glyphs.end())
        it = m_glyphs.emplace(key, m_typeface.rasterize(glyph, size)).first;
    return it->second;
}

} // namespace vavu
