#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vavu {

// Strict UTF-8 validation (no overlongs, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Decodes the character starting at `pos` of `text` and returns it; `pos`
// moves past it. A malformed sequence yields U+FFFD and consumes one byte, so
// decoding always makes progress and never reads past the end.
char32_t next_code_point(std::string_view text, size_t& pos);

// Removes leading and trailing characters with the Unicode White_Space
// property. `text` must be valid UTF-8.
std::string_view trim_unicode_whitespace(std::string_view text);

// Full Unicode case mapping of valid UTF-8 text (one character may map to
// several, e.g. U+0130 to "i\u0307", U+00DF to "SS"). Only unconditional
// mappings apply, except that lower-casing turns a capital sigma ending a word
// into the final sigma. Bytes that are not valid UTF-8 are copied unchanged.
std::string unicode_lowercase(std::string_view text);
std::string unicode_uppercase(std::string_view text);

} // namespace vavu
