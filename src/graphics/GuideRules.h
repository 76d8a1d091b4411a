#pragma once

#include "catalog/Channel.h"
#include "graphics/UpdateStatus.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vavu {

// The small rules of the guide layout that do not paint anything.

inline constexpr std::uint32_t kDefaultSwatchColour = 0xFF0284C7;

// A channel's `color` as hexadecimal digits (one leading "+" allowed, no "#"
// or other prefix), made opaque; the brand blue when it is not a number that
// fits in 32 bits.
std::uint32_t parse_swatch_colour(std::string_view text);

// The list row label: the short name, else the name up to its first "-"
// (untrimmed), else "TV".
std::string_view short_label(std::string_view short_name, std::string_view name);
inline std::string_view short_label(const Channel& channel) {
    return short_label(channel.short_name, channel.name);
}

// List rows that fit an area `area_height` pixels high (at least one).
size_t visible_rows(int area_height);
// Index of the first row shown so that `selection` sits on the last visible
// row once it moves past the first screenful.
size_t first_shown_index(size_t selection, size_t visible);

// Height of equaliser bar `bar` (0-7) at animation tick `tick`, 3 to 24.
int equaliser_bar_height(std::uint32_t tick, int bar);

// "Tắt", "15m", "30m", "45m", "60m" for sleep options 0-4; "" beyond.
std::string_view sleep_label(size_t option);

// progress × `scale`, truncated, with anything below 0 (or not a number)
// giving 0.
std::uint64_t scaled_progress(float progress, std::uint32_t scale);

// Appends `value` in decimal with at least `min_digits` digits.
void append_number(std::string& out, std::uint64_t value, int min_digits = 1);
// Appends "HH:MM:SS" (hours not limited to two digits).
void append_clock(std::string& out, std::uint64_t seconds);

} // namespace vavu
