#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vavu {

// The default channel catalog compiled into the program (UTF-8 JSON text).
std::string_view embedded_channels_json();

// DejaVu Sans Bold 2.37, compiled into the program.
std::span<const unsigned char> embedded_font();

// The pictographs of the interface texts that DejaVu lacks (📺 ⭐ 🔊 ⏳ ⏰ ✅),
// a subset of Symbola 2.60 made at build time.
std::span<const unsigned char> embedded_symbol_font();

} // namespace vavu
