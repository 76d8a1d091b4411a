#pragma once

#include <cstddef>
#include <string_view>

namespace vavu {

// Decodes the character starting at `pos` of `text` and returns it; `pos`
// moves past it. A malformed sequence yields U+FFFD and consumes one byte, so
// decoding always makes progress and never reads past the end.
char32_t next_code_point(std::string_view text, size_t& pos);

} // namespace vavu
