#pragma once

// Text helpers of the JSON mapping: serde-compatible positions, number
// classification and message fragments. Internal to the catalog module.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vavu::json::detail {

// An error text and the byte index serde reports it at.
struct ErrorAt {
    std::string message;
    size_t index;
};

// What the reader reported last, for finding where the next token starts.
enum class LastToken { None, Open, Key, Value };

inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
inline bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool is_json_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// First index at or after `from` that is not JSON whitespace.
size_t skip_whitespace(std::string_view text, size_t from);

// Index serde reports for an error caused by the byte at `at` (one past it,
// capped at the end of the text).
inline size_t peek_index(std::string_view text, size_t at) {
    return at < text.size() ? at + 1 : text.size();
}

// Start of the token following a token that ended at `last_end`: skips
// whitespace and the separator the last token implies (":" after a key, ","
// after a value).
size_t value_start(std::string_view text, size_t last_end, LastToken last);

// " at line L column C" for byte index `index` (columns count bytes).
std::string position_suffix(std::string_view text, size_t index);

// End of the well-formed JSON number starting at `start` (its longest valid
// prefix).
size_t number_end(std::string_view text, size_t start);

enum class NumberKind { Unsigned, Negative, Float, OutOfRange };

// A JSON number as serde sees it: unsigned or negative integers that fit 64
// bits, everything else (fractions, exponents, huge integers, "-0") a double.
struct Number {
    NumberKind kind;
    std::uint64_t magnitude = 0; // Unsigned / Negative
    double value = 0;            // Float
    // OutOfRange: how many characters serde read before giving up (the whole
    // number unless the exponent itself overflowed).
    size_t read = std::string_view::npos;
};

// `digits` must be a well-formed JSON number.
Number classify_number(std::string_view digits);

// "integer `12`", "integer `-3`" or "floating point `1.5`".
std::string describe_number(const Number& number);

// A double as Rust prints it: shortest round-trip digits, no exponent.
std::string rust_float_text(double value);

// The text as a Rust debug string literal: "a\"b".
std::string debug_quoted(std::string_view text);

// Explains why a string token, whose opening quote is at `start` and which
// ended right before `end`, decoded to invalid UTF-8: an escape giving a lone
// low surrogate (serde stops right after it), or else invalid UTF-8 in the
// text (reported after the closing quote).
ErrorAt diagnose_decoded_string(std::string_view text, size_t start, size_t end);

} // namespace vavu::json::detail
