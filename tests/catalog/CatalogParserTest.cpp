// Catalog parsing: accepted forms, and every rejection with the exact message
// and position the reference reader (serde_json) gives for the same text. The
// expected texts in the tables were taken from serde_json 1.0.87 itself.

#include "catalog/CatalogParser.h"

#include "assets/Embedded.h"
#include "catalog/JsonMapping.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vavu {
namespace {

// One malformed text and the exact message it must give, with its position.
struct ErrorCase {
    std::string text;
    std::string message;
};

const std::vector<ErrorCase> catalog_errors = {
    {"", "EOF while parsing a value at line 1 column 0"},
    {"   ", "EOF while parsing a value at line 1 column 3"},
    {"{", "EOF while parsing an object at line 1 column 1"},
    {"[", "EOF while parsing a list at line 1 column 1"},
    {"{\"version\":\"1\"", "EOF while parsing an object at line 1 column 14"},
    {"{\"version\":\"1\",", "EOF while parsing a value at line 1 column 15"},
    {"{\"version\":", "EOF while parsing a value at line 1 column 11"},
    {"{\"version\":\"1", "EOF while parsing a string at line 1 column 13"},
    {"{\"version\":\"1\",}", "trailing comma at line 1 column 16"},
    {"{,}", "key must be a string at line 1 column 2"},
    {"{\"version\" \"1\"}", "expected `:` at line 1 column 12"},
    {"{\"version\":\"1\" \"x\":1}", "expected `,` or `}` at line 1 column 16"},
    {"[1 2]", "invalid type: integer `1`, expected a string at line 1 column 2"},
    {"{}", "missing field `version` at line 1 column 2"},
    {"{\"categories\":[],\"channels\":[]}", "missing field `version` at line 1 column 31"},
    {"{\"version\":\"1\",\"channels\":[]}", "missing field `categories` at line 1 column 29"},
    {"{\"version\":\"1\",\"categories\":[]}", "missing field `channels` at line 1 column 31"},
    {"{\"version\":\"1\",\"categories\":[],\"channels\":[{\"id\":\"a\",\"name\":\"A\",\"category\":"
     "\"news\"}]}",
     "missing field `streamUrl` at line 1 column 82"},
    {"{\"version\":\"1\",\"categories\":[],\"channels\":[],\"version\":\"2\"}",
     "duplicate field `version` at line 1 column 54"},
    {"{\"version\":\"1\",\"categories\":[],\"version\"  \n :\"2\"}",
     "duplicate field `version` at line 2 column 1"},
    {"{\"version\":\"1\",\"version\" }", "duplicate field `version` at line 1 column 26"},
    {"{\"version\":\"1\",\"version\" ,}", "duplicate field `version` at line 1 column 25"},
    {"{\"version\":1}", "invalid type: integer `1`, expected a string at line 1 column 12"},
    {"{\"version\":null}", "invalid type: null, expected a string at line 1 column 15"},
    {"{\"version\":true}", "invalid type: boolean `true`, expected a string at line 1 column 15"},
    {"{\"version\":-1.5}",
     "invalid type: floating point `-1.5`, expected a string at line 1 column 15"},
    {"{\"version\":[]}", "invalid type: sequence, expected a string at line 1 column 11"},
    {"{\"version\":{}}", "invalid type: map, expected a string at line 1 column 11"},
    {"{\"version\":\"1\",\"categories\":{},\"channels\":[]}",
     "invalid type: map, expected a sequence at line 1 column 28"},
    {"{\"version\":\"1\",\"categories\":\"all\",\"channels\":[]}",
     "invalid type: string \"all\", expected a sequence at line 1 column 33"},
    {"{\"version\":\"1\",\"categories\":[],\"channels\":[{\"id\":\"a\",\"name\":\"A\",\"category\":"
     "\"news\",\"streamUrl\":\"u\",\"color\":123}]}",
     "invalid type: integer `123`, expected a string at line 1 column 109"},
    {"{\"version\":\"1\",\"categories\":[],\"channels\":[{\"id\":\"a\",\"name\":\"A\",\"category\":"
     "\"news\",\"streamUrl\":\"u\",\"color\":null}]}",
     "invalid type: null, expected a string at line 1 column 110"},
    {"{\"version\":\"1\",\"categories\":[],\"channels\":[{\"id\":\"a\",\"name\":\"A\",\"category\":"
     "\"news\",\"streamUrl\":\"u\",\"description\":false}]}",
     "invalid type: boolean `false`, expected a string at line 1 column 117"},
    {"{\"version\":\"1\",\"categories\":[7],\"channels\":[]}",
     "invalid type: integer `7`, expected struct Category at line 1 column 30"},
    {"[\"1\"]",
     "invalid length 2, expected struct ChannelCatalog with 4 elements at line 1 column 5"},
    {"[]", "invalid length 0, expected struct ChannelCatalog with 4 elements at line 1 column 2"},
    {"[\"1\",\"\"]",
     "invalid length 2, expected struct ChannelCatalog with 4 elements at line 1 column 8"},
    {"[\"1\",\"\",[]]",
     "invalid length 3, expected struct ChannelCatalog with 4 elements at line 1 column 11"},
    {"[\"1\",\"\",[],[],5]", "trailing characters at line 1 column 15"},
    {"[\"1\",\"\",[],[],]", "trailing comma at line 1 column 15"},
    {"[\"1\",\"\",[],[] x]", "trailing characters at line 1 column 15"},
    {"{\"version\":\"1\",\"categories\":[[\"all\"]],\"channels\":[]}",
     "invalid length 1, expected struct Category with 3 elements at line 1 column 36"},
    {"{\"version\":\"1\",\"categories\":[[\"all\",\"T\",\"A\",\"x\"]],\"channels\":[]}",
     "trailing characters at line 1 column 45"},
    {"{\"version\":\"1\",\"categories\":[],\"channels\":[[\"a\",\"A\",\"s\",\"f\"]]}",
     "invalid length 4, expected struct Channel with 9 elements at line 1 column 60"},
    {"{\"version\":\"1\",\"categories\":[],\"channels\":[[\"a\",\"A\"]]}",
     "invalid length 4, expected struct Channel with 9 elements at line 1 column 52"},
    {"{\"version\":\"1\",\"categories\":[],\"channels\":[]} x",
     "trailing characters at line 1 column 47"},
    {"{\"version\":\"1\",\"categories\":[],\"channels\":[]}\n\n}",
     "trailing characters at line 3 column 1"},
    {"{\"version\":\"1\",\"categories\":[],\"channels\":[1,]}",
     "invalid type: integer `1`, expected struct Channel at line 1 column 44"},
    {"{\"x\":[1,],\"version\":\"1\",\"categories\":[],\"channels\":[]}",
     "expected value at line 1 column 9"},
    {"{\"x\":tru}", "expected ident at line 1 column 9"},
    {"{\"x\":nul", "EOF while parsing a value at line 1 column 8"},
    {"{\"x\":01}", "invalid number at line 1 column 7"},
    {"{\"x\":1.}", "invalid number at line 1 column 8"},
    {"{\"x\":-}", "invalid number at line 1 column 7"},
    {"{\"x\":1e}", "invalid number at line 1 column 8"},
    {"{\"x\":\"\\q\"}", "invalid escape at line 1 column 8"},
    {"{\"x\":\"\\u12\"}", "invalid escape at line 1 column 11"},
    {"{\"x\":\"\\uZZZZ\"}", "invalid escape at line 1 column 9"},
    // An unpaired high surrogate is fine only where the value is skipped.
    {"{\"x\":\"\\ud800\\x\"}", "invalid escape at line 1 column 14"},
    {"{\"\\ud800\":\"1\"}", "unexpected end of hex escape at line 1 column 9"},
    {"{\"version\":\"\\ud800\"}", "unexpected end of hex escape at line 1 column 19"},
    {"{\"version\":\"\\udc00\"}", "lone leading surrogate in hex escape at line 1 column 18"},
    {"{\"version\":\"\\ud800\\u0041\"}",
     "lone leading surrogate in hex escape at line 1 column 24"},
    {"{\"version\":\"a\x01"
     "\"}",
     "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 14"},
    {"{\"x\":\"a\x01"
     "\"}",
     "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 7"},
    {"{\"version\":\"\xff"
     "\"}",
     "invalid unicode code point at line 1 column 14"},
    {"{\"v\xc3"
     "\":1}",
     "invalid unicode code point at line 1 column 5"},
    {"{\"version\":\"1\"\n,\n\"categories\":[\n],\n\"channels\":\n[\n{\"id\":\"a\"}\n]\n}",
     "missing field `name` at line 7 column 10"},
};

TEST(CatalogParser, RejectsMalformedTextWithTheReferenceMessage) {
    for (const auto& [text, message] : catalog_errors) {
        const auto result = parse_catalog(text);
        // ASSERT stops at the first text that parses, so error() is never read from a success
        // value.
        ASSERT_FALSE(result.has_value()) << text;
        EXPECT_EQ(result.error(), message) << text;
    }
}

// RapidJSON refuses numbers beyond the double range and unpaired high
// surrogates even where they are only skipped; neither may change what a
// catalog gives. The same malformed texts behind a skipped key holding one
// fail with the same messages, one line-1 column further per added byte.
TEST(CatalogParser, SkippedOutOfRangeValuesChangeNoMessage) {
    // Each pad is a complete member ending in a comma, so putting it right after the opening brace
    // keeps the object well formed.
    for (const std::string pad :
         {"\"pad\":1e400,", "\"pad\":\"\\ud800\",", "\"pad\":[-1e99999,{\"\\udbff\":0}],"}) {
        for (const auto& [text, message] : catalog_errors) {
            // Only texts that open an object with a key can take a pad after their brace; others
            // such as an empty text, "[" or "{,}" are left out.
            if (!text.starts_with("{\""))
                continue;
            std::string expected = message;
            const std::string line_one = " at line 1 column ";
            if (const size_t at = expected.rfind(line_one); at != std::string::npos) {
                // For example, the 12-byte pad "pad":1e400, moves the trailing comma of
                // {"version":"1",} from column 16 to column 28.
                const size_t column = std::stoul(expected.substr(at + line_one.size()));
                expected =
                    expected.substr(0, at + line_one.size()) + std::to_string(column + pad.size());
            }
            // substr(1) drops only the opening brace, which the new prefix supplies again.
            const std::string padded = "{" + pad + text.substr(1);
            EXPECT_EQ(parse_catalog(padded).error(), expected) << padded;
        }
    }
}

// Two hundred channels each carry three skipped members that hold out-of-range numbers or unpaired
// surrogates; the parse must still succeed and keep every channel.
TEST(CatalogParser, SkipsAnyNumberOfOutOfRangeValues) {
    // The prefix is left open so that the test below can close it in several ways.
    std::string text = "{\"version\":\"1\",\"categories\":[],\"channels\":[";
    for (int i = 0; i < 200; ++i) {
        if (i > 0)
            text += ',';
        text += "{\"id\":\"a\",\"name\":\"A\",\"category\":\"c\",\"streamUrl\":\"u\","
                "\"x\":1e400,\"y\":\"\\ud800\\ud800\",\"z\":{\"\\udbff\":-2e999}}";
    }
    const auto catalog = parse_catalog(text + "]}");
    // The error text goes into the assertion message, so an unexpected rejection shows its reason.
    ASSERT_TRUE(catalog.has_value()) << catalog.error();
    EXPECT_EQ(catalog->channels.size(), 200u);
    // The values we read still report them, after any number of skipped ones.
    EXPECT_EQ(parse_catalog(text + ",{\"id\":\"\\ud800\"}]}").error(),
              "unexpected end of hex escape at line 1 column " + std::to_string(text.size() + 15));
    // In ,{"id":1e400}]} the 1 sits 8 bytes past the prefix and the last 0 sits 12 bytes past it,
    // and that last digit is the column reported.
    EXPECT_EQ(parse_catalog(text + ",{\"id\":1e400}]}").error(),
              "number out of range at line 1 column " + std::to_string(text.size() + 12));
}

// A string found where a sequence belongs is quoted in the message in an escaped form; these cases
// pin exactly which characters are escaped and how.
TEST(CatalogParser, QuotesMistypedStringsAsDebugLiterals) {
    const std::vector<ErrorCase> cases{
        {"{\"categories\":\"Tất Cả\"}",
         "invalid type: string \"Tất Cả\", expected a sequence at line 1 column 26"},
        // Combining marks, no-break and zero-width spaces, private use,
        // unassigned, DEL and C1 controls are spelled out.
        {"{\"categories\":\"Ta\xcc\x82\xcc\x81t\xc2\xa0"
         "C\xe2\x80\x8b\xee\x80\x80\xcd\xb8\x7f\xc2\x85\"}",
         "invalid type: string \"Ta\\u{302}\\u{301}t\\u{a0}C\\u{200b}\\u{e000}\\u{378}\\u{7f}"
         "\\u{85}\", expected a sequence at line 1 column 37"},
        {"{\"categories\":\"q\\\"\\\\\\n\\t\\u0000\\u0001\\u001f\"}",
         "invalid type: string \"q\\\"\\\\\\n\\t\\0\\u{1}\\u{1f}\", expected a sequence at line 1 "
         "column 43"},
    };
    // Each message must match exactly; the text is printed when it does not.
    for (const auto& [text, message] : cases)
        EXPECT_EQ(parse_catalog(text).error(), message) << text;
}

TEST(CatalogParser, FillsOptionalFieldsWithDefaults) {
    // Only the required fields are given: id and name for a category, and id, name, category and
    // streamUrl for a channel.
    const auto catalog = parse_catalog(R"({"version":"1","categories":[{"id":"news","name":"Tin"}],
        "channels":[{"id":"a1","name":"A1","category":"news","streamUrl":"http://s"}]})");
    ASSERT_TRUE(catalog.has_value()) << catalog.error();
    EXPECT_EQ(catalog->version, "1");
    EXPECT_EQ(catalog->updated_at, "");
    ASSERT_EQ(catalog->categories.size(), 1u);
    // An absent third category field defaults to empty.
    EXPECT_EQ(catalog->categories[0], (Category{"news", "Tin", ""}));
    ASSERT_EQ(catalog->channels.size(), 1u);
    // Fields in declaration order: color defaults to E11D48 and every other absent field to empty;
    // the positional form below uses the same order.
    const Channel expected{"a1", "A1", "", "", "news", "E11D48", "http://s", "", ""};
    EXPECT_EQ(catalog->channels[0], expected);
}

TEST(CatalogParser, ReadsPositionalFormsAndEscapes) {
    // The catalog here is a four-element array of version, updated_at, categories and channels; a
    // channel can be a nine-element array or an object, mixed in one list.
    const auto catalog = parse_catalog(R"(["v", "t", [["all", "T\u1ea5t", "All"]],
        [["id", "N\"a\\me", "s", "f", "c", "123456", "u", "fb", "d\ud83d\ude00"], {"id":"b","name":"B","category":"c","streamUrl":"x"}]])");
    ASSERT_TRUE(catalog.has_value()) << catalog.error();
    EXPECT_EQ(catalog->updated_at, "t");
    EXPECT_EQ(catalog->categories[0], (Category{"all", "Tất", "All"}));
    // The escaped surrogate pair in the last field is joined into one four-byte character.
    const Channel first{"id", "N\"a\\me", "s", "f", "c", "123456", "u", "fb", "d😀"};
    EXPECT_EQ(catalog->channels[0], first);
    // The object channel in the same list still gets the default color.
    EXPECT_EQ(catalog->channels[1].color, "E11D48");
}

TEST(CatalogParser, SkipsUnknownKeysWhateverTheirValue) {
    // 1000 levels of nested arrays around an object, given as the value of an unknown key that
    // must be skipped whole.
    const std::string deep =
        std::string(1000, '[') + "{\"a\":[1,2.5e3,null,true,\"x\"]}" + std::string(1000, ']');
    std::string deep_objects;
    // 1000 nested objects with an out-of-range number at the innermost level.
    for (int i = 0; i < 1000; ++i)
        deep_objects += "{\"k\":";
    deep_objects += "1e400" + std::string(1000, '}');
    // Unknown keys sit before, between and after the known ones; the repeated key inside the
    // unknown channel member extra is skipped without a duplicate error.
    const auto catalog = parse_catalog(
        "{\"comment\":" + deep + ",\"version\":\"2\",\"x\":" + deep_objects +
        ",\"categories\":[],\"channels\":[{\"id\":\"a\",\"name\":\"A\",\"category\":\"c\","
        "\"streamUrl\":\"u\",\"extra\":{\"version\":1,\"version\":2}}],"
        "\"note\":\"\\ud800\",\"more\":{\"\\udbff\":[\"\\ud800\\ud800x\"]}}");
    ASSERT_TRUE(catalog.has_value()) << catalog.error();
    // version is still read correctly between two deeply nested skipped values.
    EXPECT_EQ(catalog->version, "2");
    EXPECT_EQ(catalog->channels.size(), 1u);
}

TEST(CatalogParser, SurvivesHostileNesting) {
    // A million open brackets must end in an error message, whether they sit under a skipped key
    // or in the value that is read.
    const std::string million(1'000'000, '[');
    // Column 1000005 is the last bracket: the 5 bytes of {"x": plus one million.
    EXPECT_EQ(parse_catalog("{\"x\":" + million).error(),
              "EOF while parsing a list at line 1 column 1000005");
    // At the top level the first bracket starts the positional form, whose first element must be
    // the version string, so the text is rejected right away as a sequence.
    EXPECT_EQ(parse_catalog(million).error(),
              "invalid type: sequence, expected a string at line 1 column 1");
}

TEST(CatalogParser, AcceptsEmptyListsAndSurroundingWhitespace) {
    // Spaces, tabs, carriage returns and newlines before and after the object are accepted.
    const auto catalog =
        parse_catalog(" \r\n\t{\"version\":\"1\",\"categories\":[],\"channels\":[]} \n");
    ASSERT_TRUE(catalog.has_value()) << catalog.error();
    EXPECT_TRUE(catalog->categories.empty());
    EXPECT_TRUE(catalog->channels.empty());
}

TEST(CatalogParser, ParsesTheEmbeddedDefault) {
    // The catalog built into the program must parse, with eight categories and all as the first
    // one.
    const auto catalog = parse_catalog(embedded_channels_json());
    ASSERT_TRUE(catalog.has_value()) << catalog.error();
    EXPECT_EQ(catalog->version, "2026.09.27");
    EXPECT_EQ(catalog->updated_at, "2026-09-27T06:52:36Z");
    ASSERT_EQ(catalog->categories.size(), 8u);
    EXPECT_EQ(catalog->categories[0], (Category{"all", "Tất Cả", "All Channels"}));
    EXPECT_FALSE(catalog->channels.empty());
}

// Errors for a plain list of strings read through the generic mapping; a map where the list
// belongs is reported at column 0.
const std::vector<ErrorCase> list_errors = {
    {"[\"a\",1]", "invalid type: integer `1`, expected a string at line 1 column 6"},
    {"{\"a\":\"b\"}", "invalid type: map, expected a sequence at line 1 column 0"},
    {"[\"a\"", "EOF while parsing a list at line 1 column 4"},
    {"[\"a\",]", "trailing comma at line 1 column 6"},
    {"[\"a\"] [\"b\"]", "trailing characters at line 1 column 7"},
    {"[null]", "invalid type: null, expected a string at line 1 column 5"},
    // Numbers beyond the double range, and exponents beyond 32 bits.
    {"[0e7777777777e+7]",
     "invalid type: floating point `0`, expected a string at line 1 column 13"},
    {"[1e7777777777]", "number out of range at line 1 column 13"},
    {"[1e309]", "number out of range at line 1 column 6"},
    // Halfway between two shortest forms: the upper one is named.
    {"[-2222222222222222.33333]",
     "invalid type: floating point `-2222222222222222.3`, expected a string at line 1 column 24"},
};

TEST(JsonMapping, ReadsListsOfStrings) {
    // Whitespace around the elements is ignored, escapes are decoded and duplicates are kept in
    // order.
    const auto ids = json::parse_json<std::vector<std::string>>(R"([ "a", "b\u0041", "a" ])");
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(*ids, (std::vector<std::string>{"a", "bA", "a"}));
    // Each list error must match exactly, position included.
    for (const auto& [text, message] : list_errors)
        EXPECT_EQ(json::parse_json<std::vector<std::string>>(text).error(), message) << text;
}

TEST(JsonMapping, WritesStringLiteralsAsTheReferenceWriter) {
    std::string out;
    json::append_string_literal(out, std::string("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f é", 17));
    EXPECT_EQ(out, "\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f é\"");
}

} // namespace
} // namespace vavu
