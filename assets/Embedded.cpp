#include "assets/Embedded.h"

extern "C" {
extern const unsigned char vavu_channels_json_begin[];
extern const unsigned char vavu_channels_json_end[];
extern const unsigned char vavu_font_begin[];
extern const unsigned char vavu_font_end[];
extern const unsigned char vavu_symbol_font_begin[];
extern const unsigned char vavu_symbol_font_end[];
}

namespace vavu {

std::string_view embedded_channels_json() {
    return {reinterpret_cast<const char*>(vavu_channels_json_begin),
            static_cast<size_t>(vavu_channels_json_end - vavu_channels_json_begin)};
}

std::span<const unsigned char> embedded_font() {
    return {vavu_font_begin, static_cast<size_t>(vavu_font_end - vavu_font_begin)};
}

std::span<const unsigned char> embedded_symbol_font() {
    return {vavu_symbol_font_begin,
            static_cast<size_t>(vavu_symbol_font_end - vavu_symbol_font_begin)};
}

} // namespace vavu
