/*
 * Re-reads the original text from where the typed reader last stood to choose serde_json's message
 * and index for a RapidJSON syntax error. diagnose_syntax_error handles a finished positional
 * record first, then dispatches on the error code to helpers for values, keys, punctuation,
 * strings and numbers. Positions mostly point one past the offending byte, and text.size() for an
 * unexpected end of input.
 */
#include "catalog/JsonDiagnosis.h"

namespace vavu::json::detail {

namespace {

using rapidjson::ParseErrorCode;

ErrorAt at_end(std::string_view text, std::string message) {
    return {std::move(message), text.size()};
}

// When true, "ignored" means the number lies in a value that is only being skipped.
ErrorAt eof_in_number(std::string_view text, bool ignored) {
    // Skipped numbers are scanned by a routine that reads the end as a NUL.
    return at_end(text, ignored ? "invalid number" : "EOF while parsing a value");
}

// Returns the first non-digit index, or text.size(); `at` may already be at the end.
size_t skip_digits(std::string_view text, size_t at) {
    while (at < text.size() && is_digit(text[at]))
        ++at;
    return at;
}

// Re-reads a malformed number starting at `at` the way serde does.
ErrorAt diagnose_number(std::string_view text, size_t at, bool ignored) {
    if (at < text.size() && text[at] == '-')
        ++at;
    if (at >= text.size())
        return eof_in_number(text, ignored);
    if (!is_digit(text[at]))
        return {"invalid number", at + 1};
    // A leading 0 ends the integer part, so "01" stops after the 0.
    at = text[at] == '0' ? at + 1 : skip_digits(text, at);
    if (at < text.size() && text[at] == '.') {
        const size_t digits = at + 1;
        at = skip_digits(text, digits);
        // With no digit after the point, "1." reports end of input and "1.x" reports "invalid
        // number" at 3.
        if (at == digits)
            return at < text.size() ? ErrorAt{"invalid number", at + 1}
                                    : eof_in_number(text, ignored);
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (at >= text.size())
            return eof_in_number(text, ignored);
        if (!is_digit(text[at]))
            return {"invalid number", at + 1};
        at = skip_digits(text, at);
    }
    // The number is well-formed, so only its size can be at fault; "1e999" is reported at its end,
    // 5.
    return {"number out of range", at};
}

ErrorAt diagnose_literal(std::string_view text, size_t at) {
    // Callers pass only t, f or n here, so any other first byte maps to "null".
    const std::string_view word = text[at] == 't' ? "true" : text[at] == 'f' ? "false" : "null";
    // Starts at 1 because the first letter already matched. "trux" fails at k = 3 and is reported
    // at 4; "tru" reports end of input.
    for (size_t k = 1; k < word.size(); ++k) {
        if (at + k >= text.size())
            return at_end(text, "EOF while parsing a value");
        if (text[at + k] != word[k])
            return {"expected ident", at + k + 1};
    }
    // The whole word matched, so what follows it is at fault.
    return {"expected value", peek_index(text, at)};
}

ErrorAt diagnose_value(std::string_view text, const ScanState& state) {
    const size_t at = value_start(text, state.last_end, state.last);
    // Directly after an opening bracket, running out of text is worded as an unfinished list.
    if (at >= text.size())
        return at_end(text, state.last == LastToken::Open ? "EOF while parsing a list"
                                                          : "EOF while parsing a value");
    const char c = text[at];
    if (c == 't' || c == 'f' || c == 'n')
        return diagnose_literal(text, at);
    if (c == '-' || is_digit(c))
        return diagnose_number(text, at, state.in_ignored_value);
    // A typed list rejects "[1,]" as a trailing comma; a skipped one wants a value.
    if (c == ']' && state.last == LastToken::Value && !state.in_skipped_container)
        return {"trailing comma", at + 1};
    return {"expected value", at + 1};
}

ErrorAt diagnose_key(std::string_view text, const ScanState& state) {
    // A value as the last token means a comma came after it, so a key was expected.
    const bool after_comma = state.last == LastToken::Value;
    const size_t at = value_start(text, state.last_end, state.last);
    const bool typed = !state.in_skipped_container;
    if (at >= text.size())
        return at_end(text, after_comma && typed ? "EOF while parsing a value"
                                                 : "EOF while parsing an object");
    // "{\"a\":1,}" in a typed record gives "trailing comma" just after the '}'.
    if (after_comma && typed && text[at] == '}')
        return {"trailing comma", at + 1};
    return {"key must be a string", at + 1};
}

ErrorAt expect_char(std::string_view text, const ScanState& state, std::string message,
                    std::string eof_message) {
    // Points one past the first non-space byte, which is not the expected punctuation.
    const size_t at = skip_whitespace(text, state.last_end);
    if (at >= text.size())
        return at_end(text, std::move(eof_message));
    return {std::move(message), at + 1};
}

// After a positional record's last element serde expects "]" and calls
// anything else trailing characters.
ErrorAt diagnose_after_full_record(std::string_view text, const ScanState& state) {
    size_t at = skip_whitespace(text, state.last_end);
    if (at >= text.size())
        return at_end(text, "EOF while parsing a list");
    // A closing ']' or anything other than a comma, such as "}", counts as trailing characters.
    if (text[at] != ',')
        return {"trailing characters", at + 1};
    at = skip_whitespace(text, at + 1);
    // "[1,2,]" for a two-field record gives "trailing comma" after the ']'.
    if (at < text.size() && text[at] == ']')
        return {"trailing comma", at + 1};
    // A comma followed by a further element is an element too many.
    return {"trailing characters", peek_index(text, at)};
}

// Reads four hex digits at `at`; an error, or nullopt with `value` set.
std::optional<ErrorAt> read_hex4(std::string_view text, size_t at, unsigned& value) {
    // Fewer than four bytes left means the string ends inside the escape.
    if (at + 4 > text.size())
        return at_end(text, "EOF while parsing a string");
    value = 0;
    for (size_t k = 0; k < 4; ++k) {
        const char c = text[at + k];
        if (!is_hex(c))
            return ErrorAt{"invalid escape", at + k + 1};
        // OR-ing with 0x20 lower-cases ASCII letters, so "00Af" and "00af" both give 175.
        value = value * 16 + static_cast<unsigned>(is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return std::nullopt;
}

ErrorAt diagnose_low_surrogate(std::string_view text, size_t at) {
    if (at >= text.size())
        return at_end(text, "EOF while parsing a string");
    if (text[at] != '\\')
        return {"unexpected end of hex escape", at + 1};
    if (at + 1 >= text.size())
        return at_end(text, "EOF while parsing a string");
    if (text[at + 1] != 'u')
        return {"unexpected end of hex escape", at + 2};
    unsigned unit = 0;
    if (auto error = read_hex4(text, at + 2, unit))
        return *error;
    // A complete second escape reaching here is still reported as lone, just after its fourth hex
    // digit.
    return {"lone leading surrogate in hex escape", at + 6};
}

// Re-reads the escape whose backslash is at `at`.
ErrorAt diagnose_escape(std::string_view text, size_t at) {
    if (at + 1 >= text.size())
        return at_end(text, "EOF while parsing a string");
    // A non-u escape is reported just after the escaped character.
    if (text[at + 1] != 'u')
        return {"invalid escape", at + 2};
    unsigned unit = 0;
    if (auto error = read_hex4(text, at + 2, unit))
        return *error;
    // A high surrogate moves the check to the escape that must follow it; any other unit is
    // reported at the end of its own digits.
    if (unit >= 0xD800 && unit <= 0xDBFF)
        return diagnose_low_surrogate(text, at + 6);
    return {"lone leading surrogate in hex escape", at + 6};
}

// RapidJSON accepts a lone \uDC00..\uDFFF; serde stops right after it.
std::optional<ErrorAt> find_lone_low_surrogate(std::string_view text, size_t from, size_t to) {
    // Needs six bytes, backslash to last hex digit, before `to`, so an escape cut off by the error
    // point is not scanned.
    for (size_t i = from; i + 5 < to && i + 5 < text.size(); ++i) {
        if (text[i] != '\\')
            continue;
        unsigned unit = 0;
        if (text[i + 1] == 'u' && !read_hex4(text, i + 2, unit) && unit >= 0xDC00 && unit <= 0xDFFF)
            return ErrorAt{"lone leading surrogate in hex escape", i + 6};
        i += text[i + 1] != 'u' ? 1 : (unit >= 0xD800 && unit <= 0xDBFF ? 11 : 5);
    }
    return std::nullopt;
}

ErrorAt diagnose_string(std::string_view text, size_t offset, const ScanState& state) {
    // Only strings that are actually read are scanned for lone low surrogates, because skipped
    // strings are not checked.
    if (!state.in_ignored_value) {
        // `start` is the opening quote, so the scan starts after it and stops at RapidJSON's error
        // offset.
        const size_t start = value_start(text, state.last_end, state.last);
        if (auto lone = find_lone_low_surrogate(text, start + 1, offset))
            return *lone;
    }
    if (offset >= text.size())
        return at_end(text, "EOF while parsing a string");
    if (text[offset] == '\\')
        return diagnose_escape(text, offset);
    // Skipped strings report the control character before taking it.
    return {"control character (\\u0000-\\u001F) found while parsing a string",
            state.in_ignored_value ? offset : offset + 1};
}

} // namespace

ErrorAt diagnose_syntax_error(std::string_view text, ParseErrorCode code, size_t offset,
                              const ScanState& state) {
    // Takes precedence over the error code, since the text after the last element decides the
    // message.
    if (state.full_positional)
        return diagnose_after_full_record(text, state);
    switch (code) {
    // An empty document is diagnosed like a missing value.
    case rapidjson::kParseErrorDocumentEmpty:
    case rapidjson::kParseErrorValueInvalid:
        return diagnose_value(text, state);
    case rapidjson::kParseErrorObjectMissName:
        return diagnose_key(text, state);
    case rapidjson::kParseErrorObjectMissColon:
        return expect_char(text, state, "expected `:`", "EOF while parsing an object");
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
        return expect_char(text, state, "expected `,` or `}`", "EOF while parsing an object");
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
        return expect_char(text, state, "expected `,` or `]`", "EOF while parsing a list");
    case rapidjson::kParseErrorStringEscapeInvalid:
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
    case rapidjson::kParseErrorStringMissQuotationMark:
    case rapidjson::kParseErrorStringInvalidEncoding:
        return diagnose_string(text, offset, state);
    case rapidjson::kParseErrorNumberMissFraction:
    case rapidjson::kParseErrorNumberMissExponent:
    case rapidjson::kParseErrorNumberTooBig:
        // Re-read from the token's start, not from RapidJSON's offset, so the position follows
        // serde's own scan.
        return diagnose_number(text, value_start(text, state.last_end, state.last),
                               state.in_ignored_value);
    default:
        // Any other code is placed at the next byte after `offset`, as peek_index gives it.
        return {"expected value", peek_index(text, offset)};
    }
}

} // namespace vavu::json::detail
