/*
 * Pure helpers of the guide layout: colour parsing, list arithmetic, the equaliser animation and
 * number formatting, with no renderer involved.
 */
#include "graphics/GuideRules.h"

#include <array>
#include <charconv>
#include <cmath>

namespace vavu {

std::uint32_t parse_swatch_colour(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // More than eight digits after the leading zeros overflow, and anything
    // else there is not a digit: no need to read on.
    const size_t significant = text.find_first_not_of('0');
    // Leading zeros do not count: "0000000012345678" passes with exactly eight significant digits.
    if (significant != std::string_view::npos && text.size() - significant > 8)
        return kDefaultSwatchColour;
    std::uint32_t value = 0;
    // Base 16 with no "0x" prefix accepted. An empty text is rejected just below.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // from_chars would also accept a leading "-"; an unsigned colour may not.
    if (text.empty() || text.front() == '-' || error != std::errc{} ||
        end != text.data() + text.size())
        return kDefaultSwatchColour;
    // Alpha is forced opaque: "336699" gives 0xFF336699.
    return value | 0xFF000000;
}

std::string_view short_label(std::string_view short_name, std::string_view name) {
    if (!short_name.empty())
        return short_name;
    // "VTV1 - HD" gives "VTV1 " with its trailing space. A name beginning with "-" gives an empty
    // prefix and so "TV".
    const std::string_view before_dash = name.substr(0, name.find('-'));
    return before_dash.empty() ? std::string_view("TV") : before_dash;
}

size_t visible_rows(int area_height) {
    // A row is 68 px high at a 74-px pitch, so n rows need 74n-6 px. For 566 px: 572 / 74 = 7
    // rows.
    const int rows = (area_height + 6) / 74;
    return rows < 1 ? 1 : size_t(rows);
}

size_t first_shown_index(size_t selection, size_t visible) {
    // With selection 10 and 7 visible rows, rows 4-10 are shown and the selection sits on the last
    // one.
    return selection < visible ? 0 : selection - visible + 1;
}

int equaliser_bar_height(std::uint32_t tick, int bar) {
    const float t = float(tick) * 0.15f + float(bar) * 0.8f;
    const float level = std::fabs(0.3f * std::cos(1.7f * t) + 0.7f * (0.5f * std::sin(t) + 0.5f));
    const float height = std::floor(24.0f * level);
    // Also catches NaN, because every comparison with NaN is false.
    if (!(height >= 3.0f))
        return 3;
    return height > 24.0f ? 24 : int(height);
}

std::string_view sleep_label(size_t option) {
    static constexpr std::array<std::string_view, 5> kLabels = {"Tắt", "15m", "30m", "45m", "60m"};
    return option < kLabels.size() ? kLabels[option] : std::string_view();
}

std::uint64_t scaled_progress(float progress, std::uint32_t scale) {
    const float value = progress * float(scale);
    if (!(value > 0.0f))
        return 0;
    // The literal rounds to 2^64 as a float, so any value this large returns the maximum instead
    // of overflowing the cast.
    if (value >= 18446744073709551615.0f)
        return UINT64_MAX;
    return std::uint64_t(value);
}

void append_number(std::string& out, std::uint64_t value, int min_digits) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    // Zero-padding on the left: value 5 with min_digits 2 gives "05".
    for (auto length = end - digits.data(); length < min_digits; ++length)
        out += '0';
    out.append(digits.data(), end);
}

void append_clock(std::string& out, std::uint64_t seconds) {
    append_number(out, seconds / 3600, 2);
    out += ':';
    append_number(out, seconds / 60 % 60, 2);
    out += ':';
    append_number(out, seconds % 60, 2);
}

} // namespace vavu
