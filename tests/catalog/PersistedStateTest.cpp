// The background session record: its compact written form and the read rules.

#include "catalog/PersistedState.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vavu {
namespace {

// Keys come out in a fixed order with no spaces, and the numbers are written as plain integers.
TEST(PersistedState, WritesCompactKeysInOrder) {
    const PersistedState state{"vtv1 hd",     "VTV1 HD", "http://x/a.m3u8",
                               "Live Stream", 4321,      1'790'000'000};
    EXPECT_EQ(serialize_persisted_state(state),
              R"({"station_id":"vtv1 hd","station_name":"VTV1 HD","stream_url":"http://x/a.m3u8",)"
              R"("frequency":"Live Stream","pid":4321,"started_at":1790000000})");
}

// The second state puts quotes, a backslash, a newline, a tab and a control byte into the strings.
// It also uses the largest 32-bit and 64-bit unsigned values for pid and started_at, so both
// escaping and number limits must survive the round trip.
TEST(PersistedState, RoundTripsEveryValue) {
    const std::vector<PersistedState> states{
        {"", "", "", "", 0, 0},
        {"tin \"nóng\"", "Tin \"Nóng\"\\\n", "u\t\x01", "Live", 4294967295u,
         18446744073709551615ull},
    };
    for (const auto& state : states) {
        const auto text = serialize_persisted_state(state);
        const auto back = parse_persisted_state(text);
        ASSERT_TRUE(back.has_value()) << text << ": " << back.error();
        EXPECT_EQ(*back, state) << text;
    }
}

// Whitespace around the object, any key order and unknown keys with nested values are all
// accepted. The -1 inside "extra" is never checked as a pid.
TEST(PersistedState, AcceptsUnknownKeysAndAnyOrder) {
    const auto state = parse_persisted_state(
        R"( {"started_at":5,"extra":[{"pid":-1}],"pid":7,"frequency":"f","stream_url":"u","station_name":"n","station_id":"i"} )");
    ASSERT_TRUE(state.has_value()) << state.error();
    EXPECT_EQ(*state, (PersistedState{"i", "n", "u", "f", 7, 5}));
}

// Pairs a rejected input with the exact error text the parser must give for it.
struct ErrorCase {
    std::string text;
    std::string message;
};

// Expected texts as serde_json 1.0.87 reports them.
const std::vector<ErrorCase> state_errors = {
    {"{\"station_id\":\"a\",\"station_name\":\"b\",\"stream_url\":\"c\",\"frequency\":\"d\","
     "\"pid\":-1,\"started_at\":1}",
     "invalid value: integer `-1`, expected u32 at line 1 column 78"},
    {"{\"station_id\":\"a\",\"station_name\":\"b\",\"stream_url\":\"c\",\"frequency\":\"d\","
     "\"pid\":1.5,\"started_at\":1}",
     "invalid type: floating point `1.5`, expected u32 at line 1 column 79"},
    {"{\"station_id\":\"a\",\"station_name\":\"b\",\"stream_url\":\"c\",\"frequency\":\"d\","
     "\"pid\":4294967296,\"started_at\":1}",
     "invalid value: integer `4294967296`, expected u32 at line 1 column 86"},
    {"{\"station_id\":\"a\",\"station_name\":\"b\",\"stream_url\":\"c\",\"frequency\":\"d\","
     "\"pid\":18446744073709551616,\"started_at\":1}",
     "invalid type: floating point `18446744073709552000`, expected u32 at line 1 column 96"},
    {"{\"station_id\":\"a\",\"station_name\":\"b\",\"stream_url\":\"c\",\"frequency\":\"d\","
     "\"pid\":1e3,\"started_at\":1}",
     "invalid type: floating point `1000`, expected u32 at line 1 column 79"},
    {"{\"station_id\":\"a\",\"station_name\":\"b\",\"stream_url\":\"c\",\"frequency\":\"d\","
     "\"pid\":-0,\"started_at\":1}",
     "invalid type: floating point `-0`, expected u32 at line 1 column 78"},
    {"{\"station_id\":\"a\",\"station_name\":\"b\",\"stream_url\":\"c\",\"frequency\":\"d\","
     "\"pid\":\"7\",\"started_at\":1}",
     "invalid type: string \"7\", expected u32 at line 1 column 79"},
    {"{\"station_id\":\"a\",\"station_name\":\"b\",\"stream_url\":\"c\",\"frequency\":\"d\","
     "\"pid\":1e400,\"started_at\":1}",
     "number out of range at line 1 column 81"},
    {"{\"station_id\":\"a\",\"station_name\":\"b\",\"stream_url\":\"c\",\"frequency\":\"d\","
     "\"pid\":12E34,\"started_at\":1}",
     "invalid type: floating point `119999999999999990000000000000000000`, expected u32 at line 1 "
     "column 81"},
    {"{\"station_id\":\"a\",\"station_name\":\"b\",\"stream_url\":\"c\",\"frequency\":\"d\","
     "\"pid\":1,\"started_at\":18446744073709551616}",
     "invalid type: floating point `18446744073709552000`, expected u64 at line 1 column 111"},
    {"{\"station_id\":\"a\",\"station_name\":\"b\",\"stream_url\":\"c\",\"frequency\":\"d\","
     "\"pid\":1,\"started_at\":-5}",
     "invalid value: integer `-5`, expected u64 at line 1 column 93"},
    {"{\"station_id\":\"a\",\"station_name\":\"b\",\"stream_url\":\"c\",\"pid\":1,\"started_at\":"
     "2}",
     "missing field `frequency` at line 1 column 77"},
    {"{\"station_id\":\"a\",\"station_id\":\"a\"}",
     "duplicate field `station_id` at line 1 column 30"},
    {"{\"station_id\":\"a\",\"station_name\":\"b\",\"stream_u",
     "EOF while parsing a string at line 1 column 46"},
    {"[\"a\",\"b\",\"c\",\"d\",1]",
     "invalid length 5, expected struct PersistedState with 6 elements at line 1 column 19"},
};

// Each message ends with the position where parsing stopped. For a bad value this is the column of
// its last character: in the first case "-1" spans columns 77 and 78, giving 78. Integers are
// checked against a 32-bit pid and a 64-bit started_at. A fraction, an exponent, "-0" or an
// integer too large for 64 bits is reported as floating point, and an exponent beyond the double
// range as out of range. A five-element array fails on length, because the record has six fields.
TEST(PersistedState, RejectsBadNumbersMissingDuplicateAndTruncatedFields) {
    for (const auto& [text, message] : state_errors) {
        const auto state = parse_persisted_state(text);
        ASSERT_FALSE(state.has_value()) << text;
        EXPECT_EQ(state.error(), message) << text;
    }
}

} // namespace
} // namespace vavu
