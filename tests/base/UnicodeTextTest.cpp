#include "base/Text.h"

#include <gtest/gtest.h>
#include <string>

namespace vavu {
namespace {

struct CaseRow {
    std::string input;
    std::string expected;
};

TEST(UnicodeText, UpperCasingAppliesFullMappings) {
    const CaseRow rows[] = {
        {"vol_up", "VOL_UP"},
        {"ſtop", "STOP"},        // long s
        {"ıt", "IT"},            // dotless i
        {"\xEF\xAC\x80", "FF"},  // U+FB00 ff ligature
        {"\xEF\xAC\x83", "FFI"}, // U+FB03 ffi ligature
        {"\xEF\xAC\x86", "ST"},  // U+FB06 st ligature
        {"straße", "STRASSE"},   // sharp s expands
        {"ŉ", "ʼN"},             // U+0149 expands
        {"ǆ", "Ǆ"},              // dz digraph
        {"việt nam", "VIỆT NAM"},
        {"ώ", "Ώ"},
        {"\xE1\xBE\xB3", "ΑΙ"}, // U+1FB3 alpha with ypogegrammeni
        {"𐐨", "𐐀"},             // Deseret, four-byte
        {"µ", "Μ"},             // micro sign to capital mu
        {"ÿ", "Ÿ"},             // maps outside Latin-1
        {"Ā ā Ă ă", "Ā Ā Ă Ă"}, // alternating pairs
        {"123 _-+", "123 _-+"},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(unicode_uppercase(row.input), row.expected) << row.input;
}

TEST(UnicodeText, LowerCasingAppliesFullMappingsAndFinalSigma) {
    const CaseRow rows[] = {
        {"BRICK", "brick"},
        {"İ", "i\xCC\x87"}, // U+0130 to i + combining dot above
        {"TrimUI Brick", "trimui brick"},
        {"VIỆT", "việt"},
        {"ΟΔΟΣ", "οδος"}, // final sigma at word end
        {"ΟΔΟΣ ΟΔΟΣ.", "οδος οδος."},
        {"Σ", "σ"},       // alone: no cased letter before
        {"ΣΑ", "σα"},     // word start
        {"Α'Σ'", "α'ς'"}, // case-ignorable apostrophes skipped
        {"Ǆ", "ǆ"},
        {"K", "k"}, // Kelvin sign
        {"ẞ", "ß"},
        {"𐐀", "𐐨"},
        {"TRUE", "true"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(unicode_lowercase(row.input), row.expected) << row.input;
}

TEST(UnicodeText, CaseMappingCopiesInvalidBytesUnchanged) {
    EXPECT_EQ(unicode_uppercase("a\xFF"
                                "b"),
              "A\xFF"
              "B");
    EXPECT_EQ(unicode_lowercase("A\xC3"
                                "B\xCE\xA3"),
              "a\xC3"
              "bς");
}

TEST(UnicodeText, TrimRemovesUnicodeWhiteSpaceOnly) {
    const CaseRow rows[] = {
        {" \t up \r\n", "up"},
        {"\xC2\xA0up\xC2\xA0", "up"}, // no-break space
        {"\xE3\x80\x80"
         "up"
         "\xE2\x80\xA8",
         "up"}, // ideographic space, line separator
        {"\xC2\x85"
         "a b\x0B\x0C",
         "a b"}, // next line, vertical tab, form feed
        {"\xE2\x80\x8B"
         "up",
         "\xE2\x80\x8B"
         "up"}, // zero-width space is not White_Space
        {"\xEF\xBB\xBF"
         "up",
         "\xEF\xBB\xBF"
         "up"},               // nor is the byte-order mark
        {"\xE2\x80\x83", ""}, // em space alone
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(trim_unicode_whitespace(row.input), row.expected) << row.input;
}

TEST(UnicodeText, TrimStopsAtInvalidBytes) {
    EXPECT_EQ(trim_unicode_whitespace(" \x80 a \xA0"), "\x80 a \xA0");
}

TEST(UnicodeText, ValidationIsStrict) {
    struct Row {
        std::string bytes;
        bool valid;
    };
    const Row rows[] = {
        {"plain", true},
        {"việt 𐐀", true},
        {"\xF4\x8F\xBF\xBF", true}, // U+10FFFF
        {"\xFF", false},
        {"\xC0\xAF", false},         // overlong '/'
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xE1\xBA", false},         // truncated
        {"\x80", false},             // lone continuation
        {"", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(is_valid_utf8(row.bytes), row.valid) << testing::PrintToString(row.bytes);
}

} // namespace
} // namespace vavu
