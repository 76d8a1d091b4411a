// Table-driven Unicode text helpers. The tables come from the Unicode
// Character Database through tools/unicode-tables/generate.py.
#include "base/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace vavu {

namespace {

// Code points first, first + stride, ... (count of them) map to cp + delta.
struct CaseRun {
    char32_t first;
    std::uint16_t count;
    std::uint8_t stride;
    std::int32_t delta;
};

// One code point mapping to two or three (unused tail entries are 0).
struct MultiMapping {
    char32_t from;
    char32_t to[3];
};

struct CodeRange {
    char32_t first;
    char32_t last;
};

#include "base/UnicodeTables.inc"

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;

// Binary search over ranges sorted by first and not overlapping: upper_bound finds the first range
// starting after cp, so only the range before it can contain cp.
bool in_ranges(std::span<const CodeRange> ranges, char32_t cp) {
    auto it = std::upper_bound(
        ranges.begin(), ranges.end(), cp,
        [](char32_t value, const CodeRange& range) { return value < range.first; });
    return it != ranges.begin() && cp <= std::prev(it)->last;
}

// The candidate is the last run starting at or below cp, and cp maps only when it lies on the
// run's stride grid within count steps. With a run {0x0100, 24, 2, +1}, 0x0104 (offset 4, step 2)
// becomes 0x0105, while 0x0105 (odd offset) and 0x0130 (step 24) stay unchanged.
char32_t map_single(std::span<const CaseRun> runs, char32_t cp) {
    auto it =
        std::upper_bound(runs.begin(), runs.end(), cp,
                         [](char32_t value, const CaseRun& run) { return value < run.first; });
    if (it == runs.begin())
        return cp;
    const CaseRun& run = *std::prev(it);
    char32_t offset = cp - run.first;
    if (offset % run.stride != 0 || offset / run.stride >= run.count)
        return cp;
    return static_cast<char32_t>(static_cast<std::int64_t>(cp) + run.delta);
}

const MultiMapping* find_multi(std::span<const MultiMapping> table, char32_t cp) {
    auto it =
        std::lower_bound(table.begin(), table.end(), cp,
                         [](const MultiMapping& m, char32_t value) { return m.from < value; });
    // The table must be sorted by from. Code points without an exact entry get nullptr, so
    // append_mapped falls through to the run tables.
    return it != table.end() && it->from == cp ? &*it : nullptr;
}

// Decodes one UTF-8 sequence at `i`; empty (and `length` 1) for a byte that
// does not start a valid sequence.
std::optional<char32_t> decode_at(std::string_view text, size_t i, size_t& length) {
    auto const* s = reinterpret_cast<const unsigned char*>(text.data());
    unsigned char c = s[i];
    // The lead byte's high bits give the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx
    // gives 3 and 11110xxx gives 4. A continuation byte or 0xF8 and above gives 0 and is rejected.
    length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of text is rejected before any continuation byte is read.
    if (length == 0 || i + length > text.size()) {
        length = 1;
        return std::nullopt;
    }
    char32_t cp = length == 1   ? c
                  : length == 2 ? (c & 0x1F)
                  : length == 3 ? (c & 0x0F)
                                : (c & 0x07);
    for (size_t k = 1; k < length; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) {
            length = 1;
            return std::nullopt;
        }
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // This is the smallest code point each length may encode; anything below it is an overlong
    // form, e.g. C0 80 decodes to 0 and is rejected. Surrogates and values above U+10FFFF are
    // refused too.
    static constexpr char32_t min_for_length[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min_for_length[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        length = 1;
        return std::nullopt;
    }
    return cp;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A decoded character, or a raw byte carried through unchanged when the
// input breaks the valid-UTF-8 precondition (so bad input is never lost).
struct Unit {
    char32_t cp;
    bool raw;
};

std::vector<Unit> decode(std::string_view text) {
    std::vector<Unit> units;
    units.reserve(text.size());
    // decode_at always sets length to at least 1, so the loop always advances.
    for (size_t i = 0, length = 0; i < text.size(); i += length) {
        auto cp = decode_at(text, i, length);
        // An invalid byte becomes a raw unit holding the byte's value, which append_unit later
        // writes back as that single byte.
        units.push_back(cp ? Unit{*cp, false} : Unit{static_cast<unsigned char>(text[i]), true});
    }
    return units;
}

void append_unit(std::string& out, const Unit& unit) {
    if (unit.raw)
        out += static_cast<char>(unit.cp);
    else
        append_utf8(out, unit.cp);
}

bool is_cased(const Unit& unit) {
    return !unit.raw && in_ranges(kCased, unit.cp);
}
bool is_case_ignorable(const Unit& unit) {
    return !unit.raw && in_ranges(kCaseIgnorable, unit.cp);
}

// True when, walking from `from` by `step`, the first character that is not
// case-ignorable is cased.
bool case_ignorable_then_cased(const std::vector<Unit>& units, std::ptrdiff_t from,
                               std::ptrdiff_t step) {
    // Stops at either end of units; reaching an end without meeting a character that is not
    // case-ignorable counts as not cased.
    for (auto i = from; i >= 0 && i < static_cast<std::ptrdiff_t>(units.size()); i += step)
        if (!is_case_ignorable(units[static_cast<size_t>(i)]))
            return is_cased(units[static_cast<size_t>(i)]);
    return false;
}

// Capital sigma lower-cases to final sigma at the end of a word.
char32_t lower_sigma(const std::vector<Unit>& units, size_t index) {
    auto i = static_cast<std::ptrdiff_t>(index);
    // The final form needs a cased character before the sigma and none after it, skipping
    // case-ignorables both ways. In "ΟΔΟΣ" the last Σ has "Ο" before and nothing after, so it
    // becomes ς, while a Σ followed by a letter becomes σ.
    bool word_final =
        case_ignorable_then_cased(units, i - 1, -1) && !case_ignorable_then_cased(units, i + 1, 1);
    return word_final ? kFinalSigma : kSmallSigma;
}

void append_mapped(std::string& out, char32_t cp, std::span<const CaseRun> runs,
                   std::span<const MultiMapping> multi) {
    // A multi-character mapping takes precedence over the run tables; zero slots in to are
    // skipped.
    if (const MultiMapping* m = find_multi(multi, cp)) {
        for (char32_t to : m->to)
            if (to != 0)
                append_utf8(out, to);
        return;
    }
    append_utf8(out, map_single(runs, cp));
}

bool is_white_space(char32_t cp) {
    return in_ranges(kWhiteSpace, cp);
}

// Byte length of the character ending just before `end`, or 0 when the bytes
// there do not end a valid sequence.
size_t last_char_length(std::string_view text, size_t end) {
    size_t start = end;
    // Steps back over at most four bytes, stopping at the first byte that is not a continuation
    // byte, which is where the last character has to start.
    while (start > 0 && end - start < 4) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80)
            break;
    }
    size_t length = 0;
    // The candidate must decode and end exactly at end; stray continuation bytes or a truncated
    // sequence give 0.
    return decode_at(text, start, length) && start + length == end ? length : 0;
}

} // namespace

// Validation runs over whole files (catalogs of ~1 MB), so plain ASCII is
// skipped eight bytes at a time.
bool is_valid_utf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        // Plain ASCII, eight bytes at a time.
        std::uint64_t word = 0;
        // The word is read only when eight bytes remain, and memcpy avoids an unaligned load. When
        // no byte has its top bit set, all eight are ASCII.
        if (i + 8 <= bytes.size()) {
            std::memcpy(&word, bytes.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned low = 0x80;
        unsigned high = 0xBF;
        // Starting at C2 excludes C0 and C1, which could only begin overlong two-byte forms.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // The second byte's range closes the remaining holes: after E0 it must be A0..BF (no
            // overlongs), and after ED it must be 80..9F (no surrogates).
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // After F0 the second byte must be 90..BF (no overlongs), and after F4 it must be
            // 80..8F (nothing above U+10FFFF); F5 and above reach the else branch.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // Checked before bytes[i + 1] is read, so a lead byte at the very end is rejected without
        // reading past the text.
        if (i + length > bytes.size())
            return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < low || second > high)
            return false;
        for (size_t k = 2; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

char32_t next_code_point(std::string_view text, size_t& pos) {
    size_t length = 0;
    auto cp = decode_at(text, pos, length);
    pos += length;
    return cp ? *cp : U'\uFFFD';
}

std::string_view trim_unicode_whitespace(std::string_view text) {
    size_t length = 0;
    while (!text.empty()) {
        auto cp = decode_at(text, 0, length);
        if (!cp || !is_white_space(*cp))
            break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        length = last_char_length(text, text.size());
        // On success decode_at writes the same length back; a zero from last_char_length stops the
        // trimming.
        auto cp = length ? decode_at(text, text.size() - length, length) : std::nullopt;
        if (!cp || !is_white_space(*cp))
            break;
        text.remove_suffix(length);
    }
    return text;
}

std::string unicode_lowercase(std::string_view text) {
    std::vector<Unit> units = decode(text);
    std::string out;
    out.reserve(text.size());
    // Lower-casing works over the fully decoded units because the sigma rule looks at neighbours
    // on both sides.
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i].raw)
            append_unit(out, units[i]);
        else if (units[i].cp == kCapitalSigma)
            append_utf8(out, lower_sigma(units, i));
        else
            append_mapped(out, units[i].cp, kLowerRuns, kLowerMulti);
    }
    return out;
}

std::string unicode_uppercase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Upper-casing has no context rule, so it maps in a single pass without decoding everything
    // first.
    for (size_t i = 0, length = 0; i < text.size(); i += length) {
        auto cp = decode_at(text, i, length);
        if (cp)
            append_mapped(out, *cp, kUpperRuns, kUpperMulti);
        else
            out += text[i];
    }
    return out;
}

} // namespace vavu
