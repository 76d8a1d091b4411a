#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vavu {

// The numbers of a dotted version text: each part contributes its leading
// ASCII digits; a part without digits, or whose value does not fit 32 bits,
// is dropped and takes no position ("1.x.5" gives 1, 5; "2rc1" gives 2).
std::vector<std::uint32_t> version_numbers(std::string_view text);

// True when `offered` (any leading lowercase "v"s removed) is strictly newer
// than `current`, comparing the number lists lexicographically with the
// longer list winning a tie on the common prefix.
bool is_newer_version(std::string_view offered, std::string_view current);

} // namespace vavu
