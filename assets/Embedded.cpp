/*
 * Exposes data linked into the program between pairs of begin and end symbols: a compressed
 * channel catalog and two font blobs. The catalog is stored as a 4-byte little-endian length of
 * the inflated text, followed by a zlib stream. It is inflated on the first call and kept in a
 * function-local static, so the returned view stays valid until exit. The fonts come back as spans
 * straight over the linked bytes, with no copy.
 */
#include "assets/Embedded.h"

#include <string>
#include <zlib.h>

extern "C" {
extern const unsigned char vavu_channels_json_z_begin[];
extern const unsigned char vavu_channels_json_z_end[];
extern const unsigned char vavu_font_begin[];
extern const unsigned char vavu_font_end[];
extern const unsigned char vavu_symbol_font_begin[];
extern const unsigned char vavu_symbol_font_end[];
}

namespace vavu {

namespace {

// Empty when the stored stream does not inflate to exactly the file the build
// compressed; the catalog loader then reports the embedded list as invalid.
std::string inflate_channels_json() {
    const unsigned char* stored = vavu_channels_json_z_begin;
    const auto stored_size = static_cast<size_t>(vavu_channels_json_z_end - stored);
    if (stored_size < 4)
        return {};
    // The length is read little-endian. For example, leading bytes 10 27 00 00 give 0x2710 = 10000
    // bytes to allocate.
    const uLong expected =
        uLong(stored[0]) | uLong(stored[1]) << 8 | uLong(stored[2]) << 16 | uLong(stored[3]) << 24;
    std::string text(expected, '\0');
    uLongf size = expected;
    // uncompress fails when the output would exceed `expected`, and the size check rejects output
    // that came out shorter.
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &size, stored + 4,
                   static_cast<uLong>(stored_size - 4)) != Z_OK ||
        size != expected)
        return {};
    return text;
}

} // namespace

std::string_view embedded_channels_json() {
    // Inflated once, with thread-safe static initialisation; a failed inflate leaves the view
    // empty for the whole run.
    static const std::string text = inflate_channels_json();
    return text;
}

std::span<const unsigned char> embedded_font() {
    return {vavu_font_begin, static_cast<size_t>(vavu_font_end - vavu_font_begin)};
}

std::span<const unsigned char> embedded_symbol_font() {
    return {vavu_symbol_font_begin,
            static_cast<size_t>(vavu_symbol_font_end - vavu_symbol_font_begin)};
}

} // namespace vavu
