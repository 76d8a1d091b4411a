/*
 * Turns JSON number and string text into the pieces the reader's error messages need: token
 * positions, number classification and Rust-style printing of floats and strings. number_end finds
 * where a number's characters stop, and classify_number turns them into an unsigned, negative,
 * float or out-of-range Number through read_fraction, read_exponent and float_from_parts.
 * describe_number then prints that Number, formatting floats with rust_float_text. debug_quoted
 * walks a string one code point at a time with decode_at and checks each against the kDebugEscaped
 * range table. The only shared state is the power-of-ten table that float_from_parts builds on its
 * first call.
 */
#include "catalog/JsonText.h"

#include "base/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace vavu::json::detail {

size_t skip_whitespace(std::string_view text, size_t from) {
    while (from < text.size() && is_json_space(text[from]))
        ++from;
    return from;
}

// A key implies ':' and a value implies ','; after None or Open there is no separator, so only
// whitespace is skipped. A missing separator is not an error here: the index just stays at the
// first non-space byte.
size_t value_start(std::string_view text, size_t last_end, LastToken last) {
    size_t at = skip_whitespace(text, last_end);
    const char separator = last == LastToken::Key ? ':' : ',';
    const bool has_separator = last == LastToken::Key || last == LastToken::Value;
    if (has_separator && at < text.size() && text[at] == separator)
        at = skip_whitespace(text, at + 1);
    return at;
}

std::string position_suffix(std::string_view text, size_t index) {
    size_t line = 1;
    size_t line_start = 0;
    for (size_t i = 0; i < index && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return " at line " + std::to_string(line) + " column " + std::to_string(index - line_start);
}

namespace {

// a * 10 + b > limit, without overflowing.
template <typename T> bool overflows(T a, T b, T limit) {
    // Example with limit 255 (limit / 10 = 25, limit % 10 = 5): a = 25, b = 6 overflows; a = 25, b
    // = 5 fits; a = 26 overflows whatever b is.
    return a >= limit / 10 && (a > limit / 10 || b > limit % 10);
}

// serde_json's fast float conversion: the decimal significand (first 19 or
// 20 digits) times a power of ten from a table of double literals. Not always
// the nearest double, but the one serde names in its messages.
std::optional<double> float_from_parts(bool positive, std::uint64_t significand, int exponent) {
    // Built once, on the first call: entry i holds 10^i as strtod reads "1e<i>", for i from 0 to
    // 308.
    static const std::array<double, 309> powers = [] {
        std::array<double, 309> table{};
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = std::strtod(("1e" + std::to_string(i)).c_str(), nullptr);
        return table;
    }();
    double value = static_cast<double>(significand);
    // Exponents past the table: positive ones give nullopt, and negative ones divide by 1e308 and
    // retry, so 5e-400 becomes 5 / 1e308 / 1e92.
    for (;;) {
        const unsigned magnitude =
            exponent < 0 ? 0u - static_cast<unsigned>(exponent) : static_cast<unsigned>(exponent);
        if (magnitude < powers.size()) {
            if (exponent >= 0) {
                value *= powers[magnitude];
                // Infinity becomes nullopt, which float_number turns into OutOfRange.
                if (std::isinf(value))
                    return std::nullopt;
            } else {
                value /= powers[magnitude];
            }
            break;
        }
        // A zero significand stays zero at any exponent, so 0e999 yields 0 rather than nullopt.
        if (value == 0.0)
            break;
        if (exponent >= 0)
            return std::nullopt;
        value /= 1e308;
        exponent += 308;
    }
    return positive ? value : -value;
}

// value() reads the digit at `at` and is only meaningful right after digit() returned true.
struct NumberCursor {
    std::string_view text;
    size_t at = 0;
    bool digit() const { return at < text.size() && is_digit(text[at]); }
    std::uint64_t value() const { return static_cast<std::uint64_t>(text[at] - '0'); }
    bool next_is(char a, char b = 0) const {
        return at < text.size() && (text[at] == a || text[at] == b);
    }
};

// Clamps the 64-bit exponent sum into int, so a huge exponent still reaches float_from_parts as a
// large value instead of a wrapped one.
int saturate(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

Number float_number(std::optional<double> value) {
    if (!value)
        return {NumberKind::OutOfRange};
    return {NumberKind::Float, 0, *value};
}

// The exponent part; `exponent` so far comes from the significand digits.
Number read_exponent(NumberCursor& c, bool positive, std::uint64_t significand, int exponent) {
    ++c.at;
    bool positive_exp = true;
    if (c.next_is('+', '-'))
        positive_exp = c.text[c.at++] == '+';
    std::int32_t exp = 0;
    for (; c.digit(); ++c.at) {
        const auto d = static_cast<std::int32_t>(c.value());
        // An overflowing exponent settles the result: with a non-zero significand and a positive
        // exponent it is out of range, read up to one past the offending digit; otherwise it is a
        // signed zero.
        if (overflows<std::int32_t>(exp, d, INT32_MAX)) {
            // serde gives up right after the digit that overflows.
            if (significand != 0 && positive_exp)
                return {NumberKind::OutOfRange, 0, 0, c.at + 1};
            return {NumberKind::Float, 0, positive ? 0.0 : -0.0};
        }
        exp = exp * 10 + d;
    }
    // E.g. "1.25e3" arrives with significand 125 and exponent -2, so total is -2 + 3 = 1 and the
    // value is 125 * 10 = 1250.
    const std::int64_t total =
        positive_exp ? std::int64_t{exponent} + exp : std::int64_t{exponent} - exp;
    return float_number(float_from_parts(positive, significand, saturate(total)));
}

Number read_fraction(NumberCursor& c, bool positive, std::uint64_t significand, int exponent) {
    // Each fraction digit multiplies the significand by ten and lowers the exponent by one, so
    // "1.5" becomes 15 with exponent -1. Fraction digits beyond 64 bits are skipped without
    // changing the exponent.
    ++c.at;
    for (; c.digit(); ++c.at) {
        if (overflows<std::uint64_t>(significand, c.value(), UINT64_MAX)) {
            while (c.digit())
                ++c.at;
            break;
        }
        significand = significand * 10 + c.value();
        --exponent;
    }
    if (c.next_is('e', 'E'))
        return read_exponent(c, positive, significand, exponent);
    return float_number(float_from_parts(positive, significand, exponent));
}

} // namespace

// A '.' counts only when a digit follows it, and an exponent only when a digit follows its
// optional sign. So "12.e5" ends at 2 and "3e+" ends at 1.
size_t number_end(std::string_view text, size_t start) {
    auto digits_from = [&](size_t at) {
        while (at < text.size() && is_digit(text[at]))
            ++at;
        return at;
    };
    size_t at = start;
    if (at < text.size() && text[at] == '-')
        ++at;
    at = digits_from(at);
    if (at + 1 < text.size() && text[at] == '.' && is_digit(text[at + 1]))
        at = digits_from(at + 1);
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && is_digit(text[exponent]))
            at = digits_from(exponent);
    }
    return at;
}

// E.g. "18446744073709551616" overflows at its last digit. The significand stays
// 1844674407370955161 with exponent 1, and the result is a Float.
Number classify_number(std::string_view digits) {
    NumberCursor c{digits};
    const bool positive = !c.next_is('-');
    if (!positive)
        ++c.at;
    std::uint64_t significand = 0;
    int exponent = 0;
    for (; c.digit(); ++c.at) {
        if (overflows<std::uint64_t>(significand, c.value(), UINT64_MAX)) {
            // Further integer digits only scale the value.
            for (; c.digit(); ++c.at)
                ++exponent;
            break;
        }
        significand = significand * 10 + c.value();
    }
    if (c.next_is('.'))
        return read_fraction(c, positive, significand, exponent);
    if (c.next_is('e', 'E'))
        return read_exponent(c, positive, significand, exponent);
    if (exponent > 0)
        return float_number(float_from_parts(positive, significand, exponent));
    if (positive)
        return {NumberKind::Unsigned, significand};
    // serde keeps -1 .. -2^63 as integers; "-0" and anything below become
    // doubles.
    if (significand != 0 && significand <= (1ull << 63))
        return {NumberKind::Negative, significand};
    // Reached for "-0" and for magnitudes above 2^63, e.g. "-9223372036854775809".
    return {NumberKind::Float, 0, -static_cast<double>(significand)};
}

namespace {

// A number in scientific form: significant digits (no point) and the power
// of ten of the first one.
struct Scientific {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Splits what to_chars wrote in scientific format ("-1.25e+03").
Scientific split_scientific(std::string_view text) {
    // `e` indexes the exponent marker. The sign and the point are dropped from the part before it,
    // and a '+' is skipped before the exponent, so "-1.25e+03" gives digits "125" and exponent 3.
    Scientific out;
    const size_t e = text.find('e');
    out.negative = text.front() == '-';
    for (char c : text.substr(out.negative ? 1 : 0, e - (out.negative ? 1 : 0)))
        if (c != '.')
            out.digits += c;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    out.exponent);
    return out;
}

// When the value lies exactly halfway between two equally short forms, the
// writer here picks the one with the even last digit; Rust takes the upper
// one. `shortest` is the writer's choice for `value`.
void break_tie_upwards(double value, Scientific& shortest) {
    // Every double's exact expansion has fewer than 800 significant digits.
    char buffer[900];
    // Precision 800 prints the exact expansion padded with zeros, which the halfway test below
    // relies on.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 800);
    if (ec != std::errc())
        return;
    const Scientific exact = split_scientific(std::string_view(buffer, end));
    const size_t n = shortest.digits.size();
    // A tie needs the same exponent, exact digits that begin with the shortest ones, then a 5,
    // then only zeros; anything else keeps the writer's choice.
    if (exact.exponent != shortest.exponent || exact.digits.compare(0, n, shortest.digits) != 0 ||
        exact.digits[n] != '5' || exact.digits.find_first_not_of('0', n + 1) != std::string::npos)
        return;
    // Adds one in the last place, carrying through nines: "199" becomes "200", and "99" becomes
    // "100" with the exponent raised by one.
    size_t i = n;
    while (i > 0 && shortest.digits[i - 1] == '9')
        shortest.digits[--i] = '0';
    if (i == 0) {
        shortest.digits.insert(shortest.digits.begin(), '1');
        ++shortest.exponent;
    } else {
        ++shortest.digits[i - 1];
    }
}

} // namespace

std::string rust_float_text(double value) {
    // Shortest round-trip digits, then written out without an exponent.
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc())
        return "NaN";
    Scientific number = split_scientific(std::string_view(buffer, end));
    break_tie_upwards(value, number);
    std::string& digits = number.digits;
    // At least one digit is kept, so zero prints as "0".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = number.negative ? "-" : "";
    // E.g. 1.25e3 gives "1250", 1.25e-3 gives "0.00125" and 1.25e1 gives "12.5"; 1.0 prints as "1"
    // with no point.
    const int point = number.exponent + 1; // digits before the decimal point
    if (point <= 0)
        return out + "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    if (static_cast<size_t>(point) >= digits.size())
        return out + digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    return out + digits.substr(0, static_cast<size_t>(point)) + "." +
           digits.substr(static_cast<size_t>(point));
}

std::string describe_number(const Number& number) {
    switch (number.kind) {
    case NumberKind::Unsigned:
        return "integer `" + std::to_string(number.magnitude) + "`";
    case NumberKind::Negative:
        return "integer `-" + std::to_string(number.magnitude) + "`";
    // Float and OutOfRange both print as floating point; an OutOfRange Number carries value 0.
    default:
        break;
    }
    return "floating point `" + rust_float_text(number.value) + "`";
}

namespace {

// Inclusive range of code points.
struct CodeRange {
    char32_t first;
    char32_t last;
};

#include "catalog/DebugEscapes.inc"

// Whether a Rust debug literal spells `code` as \u{...}.
bool debug_escaped(char32_t code) {
    // Finds the first range starting after `code`; `code` is escaped only if the range just before
    // it reaches `code`. This needs kDebugEscaped sorted by `first` with no overlaps.
    const auto* after = std::upper_bound(
        std::begin(kDebugEscaped), std::end(kDebugEscaped), code,
        [](char32_t value, const CodeRange& range) { return value < range.first; });
    return after != std::begin(kDebugEscaped) && code <= std::prev(after)->last;
}

// The code point starting at `at` and its length in bytes; a byte that does
// not start a well-formed sequence stands for itself.
char32_t decode_at(std::string_view text, size_t at, size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The length is guessed from the lead byte, then checked. ASCII, leads below 0xC2 or above
    // 0xF4, and sequences is_valid_utf8 rejects all come back as the single byte's own value.
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (lead < 0x80 || lead < 0xC2 || lead > 0xF4 || !is_valid_utf8(text.substr(at, length))) {
        length = 1;
        return lead;
    }
    // 0x7F >> length keeps the lead's payload bits (5, 4 or 3); e.g. C3 A9 gives (0x03 << 6) |
    // 0x29 = 0xE9.
    char32_t code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    return code;
}

void append_unicode_escape(std::string& out, char32_t code) {
    char digits[8];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, code, 16);
    out += "\\u{";
    out.append(digits, end);
    out += '}';
}

} // namespace

std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        switch (text[i]) {
        case '"':
            out += "\\\"";
            ++i;
            continue;
        case '\\':
            out += "\\\\";
            ++i;
            continue;
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        case '\t':
            out += "\\t";
            ++i;
            continue;
        case '\0':
            out += "\\0";
            ++i;
            continue;
        default:
            break;
        }
        // Bytes that are not a well-formed sequence are each tested against the table as the code
        // point equal to their value.
        size_t length = 0;
        const char32_t code = decode_at(text, i, length);
        if (debug_escaped(code))
            append_unicode_escape(out, code);
        else
            out.append(text, i, length);
        i += length;
    }
    return out + "\"";
}

namespace {

unsigned hex_value(std::string_view text, size_t at) {
    unsigned value = 0;
    // A parse failure leaves value at 0.
    std::from_chars(text.data() + at, text.data() + at + 4, value, 16);
    return value;
}

} // namespace

ErrorAt diagnose_decoded_string(std::string_view text, size_t start, size_t end) {
    // RapidJSON lets a lone \uDC00..\uDFFF through as three bytes; serde
    // stops right after such an escape, before it ever checks the UTF-8.
    for (size_t i = start + 1; i + 1 < end; ++i) {
        if (text[i] != '\\')
            continue;
        if (text[i + 1] != 'u') {
            ++i;
            continue;
        }
        const unsigned unit = hex_value(text, i + 2);
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return ErrorAt{"lone leading surrogate in hex escape", i + 6};
        i += unit >= 0xD800 && unit <= 0xDBFF ? 11 : 5;
    }
    return ErrorAt{"invalid unicode code point", end};
}

} // namespace vavu::json::detail
