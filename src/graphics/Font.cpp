/*
 * Wraps one scalable FreeType face loaded from memory. load starts the library, opens and checks
 * the face, and fills two tables: the unscaled advance of every glyph, and the glyph index of each
 * code point below kDirectLookupLimit. After that, measuring text needs only table lookups and a
 * multiply. rasterize is the only method that changes FreeType state. It resets the character size
 * only when the requested 26.6 size differs from the last one, then copies the grey bitmap into a
 * Glyph. Impl owns the library and the face and releases both when it is destroyed.
 */
#include "graphics/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace vavu {
namespace {

// Characters below this are looked up once at load time; the interface texts
// (Latin, Vietnamese, arrows, bullets) all fall in this range.
constexpr char32_t kDirectLookupLimit = 0x3000;

} // namespace

// current_size starts at -1, a value no real size has, so the first rasterize always sets the
// size.
struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float units_per_em = 2048.0f;
    float ascender = 0.0f;
    float x_min = 0.0f;
    FT_F26Dot6 current_size = -1;
    std::vector<std::uint32_t> direct_glyphs;
    std::vector<std::int32_t> unscaled_advances;

    ~Impl() {
        // The face is freed before the library that created it.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

Font::Font(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Font::~Font() = default;

Result<std::unique_ptr<Font>> Font::load(std::span<const unsigned char> bytes) {
    // On every early failure, impl is destroyed and frees whatever was already created.
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0)
        return failure("FreeType could not start");
    if (FT_New_Memory_Face(impl->library, bytes.data(), FT_Long(bytes.size()), 0, &impl->face) != 0)
        return failure("not a font FreeType can read");
    FT_Face face = impl->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        return failure("not a scalable font");
    impl->units_per_em = float(face->units_per_EM);
    impl->ascender = float(face->ascender);
    // Clamped to at most 0, so left_overhang is always -1 or less.
    impl->x_min = float(std::min<FT_Pos>(face->bbox.xMin, 0));
    impl->unscaled_advances.resize(size_t(face->num_glyphs));
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        FT_Fixed units = 0;
        // FT_LOAD_NO_SCALE gives advances in font units. A failed call leaves `units` at 0 for
        // that glyph.
        FT_Get_Advance(face, FT_UInt(g), FT_LOAD_NO_SCALE, &units);
        impl->unscaled_advances[size_t(g)] = std::int32_t(units);
    }
    // One entry per code point below the limit, 0x3000 (12288) in all.
    impl->direct_glyphs.resize(kDirectLookupLimit);
    for (char32_t c = 0; c < kDirectLookupLimit; ++c)
        impl->direct_glyphs[c] = FT_Get_Char_Index(face, c);
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

std::uint32_t Font::glyph_index(char32_t character) const {
    // Above the limit, FreeType is asked on every call.
    if (character < kDirectLookupLimit)
        return m_impl->direct_glyphs[character];
    return FT_Get_Char_Index(m_impl->face, character);
}

float Font::advance(std::uint32_t glyph, float size) const {
    const auto& advances = m_impl->unscaled_advances;
    // Glyph ids past the table give a zero advance. Example: 1229 units at size 16 with 2048 units
    // per em gives 1229 × 16 / 2048 = 9.6 px.
    const float units = glyph < advances.size() ? float(advances[glyph]) : 0.0f;
    return units * (size / m_impl->units_per_em);
}

float Font::ascent(float size) const {
    if (m_impl->ascender == 0.0f)
        return 0.8f * size;
    return m_impl->ascender * (size / m_impl->units_per_em);
}

int Font::left_overhang(float size) const {
    // One pixel more than the scaled box: bitmaps start at the floor of the
    // outline's left edge.
    return int(std::floor(m_impl->x_min * (size / m_impl->units_per_em))) - 1;
}

Glyph Font::rasterize(std::uint32_t glyph, float size) {
    Glyph out;
    out.advance = advance(glyph, size);
    FT_Face face = m_impl->face;
    // 26.6 fixed point: size 13 becomes 832. At 72 dpi, points equal pixels.
    const auto size_26_6 = FT_F26Dot6(std::lround(size * 64.0f));
    if (size_26_6 != m_impl->current_size) {
        // If any step fails, the result has the advance and an empty bitmap.
        if (FT_Set_Char_Size(face, 0, size_26_6, 72, 72) != 0)
            return out;
        m_impl->current_size = size_26_6;
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return out;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return out;
    out.width = int(bitmap.width);
    out.height = int(bitmap.rows);
    out.xmin = face->glyph->bitmap_left;
    // bitmap_top is measured up from the baseline to the top row. With top 10 and height 12, ymin
    // is -2: the bottom two rows hang below the baseline.
    out.ymin = face->glyph->bitmap_top - out.height;
    out.coverage.resize(size_t(out.width) * size_t(out.height));
    // Copied row by row because the FreeType pitch may include padding beyond `width`.
    for (int row = 0; row < out.height; ++row) {
        const unsigned char* src = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
        std::copy(src, src + out.width, out.coverage.begin() + std::ptrdiff_t(row) * out.width);
    }
    return out;
}

} // namespace vavu
