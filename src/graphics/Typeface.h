#pragma once

#include "graphics/Font.h"
#include "graphics/Glyph.h"

#include <cstdint>
#include <memory>

namespace vavu {

// The interface font with a second font for the few pictographs it lacks. A
// glyph id names a glyph of either font (the fallback's carry kFallback), so
// one cache keyed by id serves both. Every glyph sits on the main font's
// baseline; advances and bitmaps are each font's own, scaled the same way.
class Typeface {
  public:
    static constexpr std::uint32_t kFallback = 0x8000'0000;

    // `fallback` may be null.
    Typeface(std::unique_ptr<Font> main, std::unique_ptr<Font> fallback);

    // The main font's glyph, else the fallback's, else the main font's
    // missing-glyph box (id 0).
    std::uint32_t glyph_id(char32_t character) const;
    float advance(std::uint32_t id, float size) const;
    // The main font's ascent: one baseline for both fonts.
    float ascent(float size) const;
    // The further of the two fonts' left overhangs.
    int left_overhang(float size) const;
    Glyph rasterize(std::uint32_t id, float size);

  private:
    Font& font_of(std::uint32_t id) const;

    std::unique_ptr<Font> m_main;
    std::unique_ptr<Font> m_fallback;
};

} // namespace vavu
