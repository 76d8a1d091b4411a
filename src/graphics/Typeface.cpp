/*
 * Resolves characters to glyph ids across a main font and an optional fallback, then routes each
 * advance and rasterize call to the font that the id's kFallback bit names, with that bit stripped
 * first. Ascent always comes from the main font.
 */
#include "graphics/Typeface.h"

#include <algorithm>

namespace vavu {

Typeface::Typeface(std::unique_ptr<Font> main, std::unique_ptr<Font> fallback)
    : m_main(std::move(main)), m_fallback(std::move(fallback)) {}

std::uint32_t Typeface::glyph_id(char32_t character) const {
    const std::uint32_t glyph = m_main->glyph_index(character);
    // Only a missing main glyph (0) consults the fallback; a fallback miss returns plain 0,
    // unflagged, so the main font's box is drawn.
    if (glyph != 0 || !m_fallback)
        return glyph;
    const std::uint32_t fallback = m_fallback->glyph_index(character);
    return fallback != 0 ? fallback | kFallback : 0;
}

Font& Typeface::font_of(std::uint32_t id) const {
    return (id & kFallback) ? *m_fallback : *m_main;
}

float Typeface::advance(std::uint32_t id, float size) const {
    return font_of(id).advance(id & ~kFallback, size);
}

float Typeface::ascent(float size) const {
    return m_main->ascent(size);
}

int Typeface::left_overhang(float size) const {
    const int main = m_main->left_overhang(size);
    return m_fallback ? std::min(main, m_fallback->left_overhang(size)) : main;
}

Glyph Typeface::rasterize(std::uint32_t id, float size) {
    return font_of(id).rasterize(id & ~kFallback, size);
}

} // namespace vavu
