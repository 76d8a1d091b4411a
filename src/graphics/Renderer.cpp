#include "graphics/Renderer.h"

#include "assets/Embedded.h"
#include "base/Log.h"
#include "base/Text.h"
#include "graphics/Palette.h"
#include "graphics/PixelOps.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace vavu {
namespace {

constexpr size_t kScratchCapacity = 1024;
constexpr std::string_view kDots = "...";

// The back buffer's byte count must be representable (32-bit devices).
Bitmap make_back_buffer(std::uint32_t width, std::uint32_t height) {
    if (std::uint64_t(width) * height > std::uint64_t(SIZE_MAX) / 4)
        fatal("Back buffer size overflows: " + std::to_string(width) + "x" +
              std::to_string(height));
    return Bitmap(width, height, palette::kNearBlack);
}

std::unique_ptr<Font> load_font_or_die(std::span<const unsigned char> bytes) {
    auto font = Font::load(bytes);
    if (!font)
        fatal("Failed to load embedded font");
    return std::move(*font);
}

std::unique_ptr<Typeface> load_typeface_or_die() {
    return std::make_unique<Typeface>(load_font_or_die(embedded_font()),
                                      load_font_or_die(embedded_symbol_font()));
}

// Pixel buffers are far smaller than 2^31 on a side, but the rectangles come
// from arithmetic on layout values, so clip in 64 bits.
struct Span {
    std::int64_t begin;
    std::int64_t end;
    bool empty() const { return begin >= end; }
};

Span clip(std::int64_t start, std::int64_t length, std::uint32_t limit) {
    return {std::max<std::int64_t>(start, 0), std::min<std::int64_t>(start + length, limit)};
}

// Solid runs are most of every frame (the background alone is a full
// screen); copying a prebuilt 64-byte block lets the compiler use wide stores
// where a plain loop writes one pixel at a time.
void fill_span(std::uint32_t* pixels, size_t count, std::uint32_t colour) {
    constexpr size_t kBlock = 16;
    std::array<std::uint32_t, kBlock> block;
    block.fill(colour);
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        std::memcpy(pixels + i, block.data(), sizeof block);
    std::fill(pixels + i, pixels + count, colour);
}

// Modal darkening covers the whole screen under every dialog. Four pixels
// at a time as eight 16-bit lanes (blue+green, red+alpha of each pixel):
// v × 171 / 512 is v / 3 for every byte and fits a lane, so this is
// `dim_pixel` exactly, in the vector instructions of any target (GCC and
// Clang vector extensions: SSE2 on x86-64, NEON on arm64).
void dim_span(std::uint32_t* pixels, size_t count) {
    using Lanes = std::uint16_t __attribute__((vector_size(16)));
    constexpr size_t kPixels = sizeof(Lanes) / 4;
    const Lanes alpha = {0, 0xFF00, 0, 0xFF00, 0, 0xFF00, 0, 0xFF00};
    size_t i = 0;
    for (; i + kPixels <= count; i += kPixels) {
        Lanes v;
        std::memcpy(&v, pixels + i, sizeof v);
        const Lanes low = ((v & 0xFF) * 171) >> 9;
        const Lanes high = ((v >> 8) * 171) >> 9;
        v = low | (high << 8) | alpha;
        std::memcpy(pixels + i, &v, sizeof v);
    }
    for (; i < count; ++i)
        pixels[i] = dim_pixel(pixels[i]);
}

// Distance of `p` into the corner square along one axis (0 on straight edges).
std::int64_t corner_distance(std::int64_t p, std::int64_t start, std::int64_t length,
                             std::int64_t r) {
    if (p < start + r)
        return start + r - p;
    if (p < start + length - r)
        return 0;
    return p - (start + length - r - 1);
}

} // namespace

Renderer::Renderer(std::uint32_t width, std::uint32_t height)
    : m_buffer(make_back_buffer(width, height)), m_typeface(load_typeface_or_die()),
      m_cache(*m_typeface) {
    m_scratch.reserve(kScratchCapacity);
}

void Renderer::set_pixel(int x, int y, std::uint32_t colour) {
    if (x >= 0 && y >= 0 && std::uint32_t(x) < width() && std::uint32_t(y) < height())
        m_buffer.row(std::uint32_t(y))[x] = colour;
}

void Renderer::fill_rect(int x, int y, int w, int h, std::uint32_t colour) {
    const Span cols = clip(x, w, width());
    const Span rows = clip(y, h, height());
    if (cols.empty() || rows.empty())
        return;
    for (std::int64_t py = rows.begin; py < rows.end; ++py) {
        std::uint32_t* row = m_buffer.row(std::uint32_t(py));
        fill_span(row + cols.begin, size_t(cols.end - cols.begin), colour);
    }
}

void Renderer::fill_rounded_rect(int x, int y, int w, int h, int radius, std::uint32_t colour) {
    const Span cols = clip(x, w, width());
    const Span rows = clip(y, h, height());
    if (cols.empty() || rows.empty())
        return;
    const std::int64_t r = radius;
    // Columns whose horizontal distance is 0 form one run that is filled at once.
    const std::int64_t straight_begin = std::max<std::int64_t>(cols.begin, std::int64_t(x) + r);
    const std::int64_t straight_end = std::min<std::int64_t>(cols.end, std::int64_t(x) + w - r);
    for (std::int64_t py = rows.begin; py < rows.end; ++py) {
        const std::int64_t dy = corner_distance(py, y, h, r);
        if (dy * dy > r * r)
            continue;
        std::uint32_t* row = m_buffer.row(std::uint32_t(py));
        for (std::int64_t px = cols.begin; px < cols.end; ++px) {
            if (px == straight_begin && straight_begin < straight_end) {
                fill_span(row + straight_begin, size_t(straight_end - straight_begin), colour);
                px = straight_end - 1;
                continue;
            }
            const std::int64_t dx = corner_distance(px, x, w, r);
            if (dx * dx + dy * dy <= r * r)
                row[px] = colour;
        }
    }
}

void Renderer::hline(int x0, int x1, int y, std::uint32_t colour) {
    fill_rect(x0, y, int(std::int64_t(x1) - x0 + 1), 1, colour);
}

void Renderer::vline(int x, int y0, int y1, std::uint32_t colour) {
    fill_rect(x, y0, 1, int(std::int64_t(y1) - y0 + 1), colour);
}

void Renderer::dim_rect(int x, int y, int w, int h) {
    const Span cols = clip(x, w, width());
    const Span rows = clip(y, h, height());
    for (std::int64_t py = rows.begin; py < rows.end; ++py) {
        std::uint32_t* row = m_buffer.row(std::uint32_t(py));
        dim_span(row + cols.begin, size_t(std::max<std::int64_t>(cols.end - cols.begin, 0)));
    }
}

void Renderer::translucent_bar(int x, int y, int w, int h) {
    const Span cols = clip(x, w, width());
    const Span rows = clip(y, h, height());
    for (std::int64_t py = rows.begin; py < rows.end; ++py) {
        std::uint32_t* row = m_buffer.row(std::uint32_t(py));
        for (std::int64_t px = cols.begin; px < cols.end; ++px) {
            row[px] = translucent_pixel(row[px]);
        }
    }
}

const Glyph& Renderer::glyph_for(char32_t character, float size) {
    return m_cache.get(m_typeface->glyph_id(character), size);
}

float Renderer::advance_of(char32_t character, float size) const {
    return m_typeface->advance(m_typeface->glyph_id(character), size);
}

int Renderer::pen_stop(float size) const {
    return int(width()) - m_typeface->left_overhang(size);
}

// Advances are never negative (TrueType stores them unsigned), so every sum
// below only grows: once a prefix is too wide, every longer one is too.
Renderer::Measure Renderer::measure(std::string_view text, float size, int limit) {
    float sum = 0.0f;
    for (size_t pos = 0; pos < text.size();) {
        sum += advance_of(next_code_point(text, pos), size);
        if (int(sum) > limit)
            return {pos, int(sum)};
    }
    return {text.size(), int(sum)};
}

int Renderer::text_width(std::string_view text, float size) {
    return measure(text, size, INT_MAX).width;
}

size_t Renderer::visible_length(std::string_view text, float size) {
    return measure(text, size, measure_limit()).end;
}

void Renderer::append_visible(std::string& out, std::string_view text, float size) {
    out += text.substr(0, visible_length(text, size));
}

size_t Renderer::drawable_length(std::string_view text, int x, float size) {
    const int stop = pen_stop(size);
    std::int64_t pen = x;
    size_t pos = 0;
    while (pos < text.size() && pen < stop)
        pen += std::int64_t(advance_of(next_code_point(text, pos), size));
    return pos;
}

void Renderer::blit_glyph(const Glyph& glyph, int left, int top, std::uint32_t colour) {
    const Span rows = clip(top, glyph.height, height());
    const Span cols = clip(left, glyph.width, width());
    for (std::int64_t py = rows.begin; py < rows.end; ++py) {
        const std::uint8_t* coverage = glyph.coverage.data() + (py - top) * glyph.width - left;
        std::uint32_t* row = m_buffer.row(std::uint32_t(py));
        for (std::int64_t px = cols.begin; px < cols.end; ++px) {
            const std::uint32_t c = coverage[px];
            if (c == 255)
                row[px] = colour;
            else if (c != 0)
                row[px] = blend_coverage(colour, row[px], c);
        }
    }
}

int Renderer::draw_text(std::string_view text, int x, int y, std::uint32_t colour, float size) {
    const float ascent = m_typeface->ascent(size);
    const int stop = pen_stop(size);
    int pen = x;
    for (size_t pos = 0; pos < text.size() && pen < stop;) {
        const Glyph& glyph = glyph_for(next_code_point(text, pos), size);
        const int top = y + int(std::round(ascent - float(glyph.ymin + glyph.height)));
        blit_glyph(glyph, pen + glyph.xmin, top, colour);
        pen += int(glyph.advance);
    }
    return pen;
}

void Renderer::draw_centered(std::string_view text, int x0, int span, int y, std::uint32_t colour,
                             float size) {
    const Measure whole = measure(text, size, std::max(span, measure_limit()));
    if (whole.end == text.size()) {
        draw_text(text, x0 + (span - whole.width) / 2, y, colour, size);
        return;
    }
    // Centring it exactly would take the whole text's width.
    const int dots = text_width(kDots, size);
    const std::string_view kept = text.substr(0, fitting_length(text, size, span - dots));
    const int pen =
        draw_text(kept, x0 + (span - text_width(kept, size) - dots) / 2, y, colour, size);
    draw_text(kDots, pen, y, colour, size);
}

size_t Renderer::fitting_length(std::string_view text, float size, int limit) {
    // The removal from the end stops at the longest prefix that fits or is at
    // most 3 bytes long; prefixes only grow wider, so one forward pass finds
    // it and may stop at the first one that is too wide and too long.
    size_t best = 0;
    float sum = 0.0f;
    for (size_t pos = 0; pos < text.size();) {
        sum += advance_of(next_code_point(text, pos), size);
        if (int(sum) > limit && pos > 3)
            break;
        best = pos;
    }
    return best;
}

int Renderer::draw_text_cut(std::string_view text, int x, int y, std::uint32_t colour, float size,
                            int limit) {
    const size_t kept = fitting_length(text, size, limit);
    const int pen = draw_text(text.substr(0, kept), x, y, colour, size);
    return kept < text.size() ? draw_text(kDots, pen, y, colour, size) : pen;
}

std::string Renderer::truncate_to_width(std::string_view text, float size, int limit) {
    const size_t kept = fitting_length(text, size, limit);
    std::string out(text.substr(0, kept));
    if (kept < text.size())
        out += kDots;
    return out;
}

std::string& Renderer::scratch() {
    m_scratch.clear();
    return m_scratch;
}

} // namespace vavu
