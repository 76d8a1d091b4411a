/*
 * Checks parse_manifest on the object form, on the positional array form and on a table of bad
 * documents. A success must equal an OtaManifest in the order id, version, download URL, channels
 * URL, summary, sha256, signature, with absent optional fields left as empty strings. A failure
 * must carry the case's message fragment and a position.
 */
#include "ota/ManifestParser.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

TEST(ManifestParser, ReadsFullAndMinimalManifests) {
    // The unknown extra field and the surrounding whitespace are both accepted.
    auto full = parse_manifest(R"( {"id":"r7","version":"v1.2.0","downloadUrl":"https://h/p.zip",
        "channelsUrl":"https://h/c.json","summary":"Sửa lỗi","extra":{"x":[1,null]},
        "sha256":"0af3","signature":"c2ln"} )");
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(*full, (OtaManifest{"r7", "v1.2.0", "https://h/p.zip", "https://h/c.json", "Sửa lỗi",
                                  "0af3", "c2ln"}));

    // Key order does not matter; only id, version and downloadUrl are required.
    auto minimal = parse_manifest(R"({"downloadUrl":"u","version":"1.0.1","id":"i"})");
    ASSERT_TRUE(minimal) << minimal.error();
    EXPECT_EQ(*minimal, (OtaManifest{"i", "1.0.1", "u", "", "", "", ""}));
}

TEST(ManifestParser, ReadsPositionalForm) {
    // The array form needs at least the first three entries; further entries fill the channels URL
    // and then the summary.
    auto three = parse_manifest(R"(["i","1.0.1","u"])");
    ASSERT_TRUE(three) << three.error();
    EXPECT_EQ(*three, (OtaManifest{"i", "1.0.1", "u", "", "", "", ""}));
    auto five = parse_manifest(R"(["i","1.0.1","u","c","s"])");
    ASSERT_TRUE(five) << five.error();
    EXPECT_EQ(five->summary, "s");
}

struct InvalidCase {
    const char* text;
    const char* error_part;
};

// Lets googletest show a case by its expected fragment instead of its raw bytes.
void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << c.error_part;
}

class InvalidManifest : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidManifest, IsRejectedWithPosition) {
    auto parsed = parse_manifest(GetParam().text);
    ASSERT_FALSE(parsed) << GetParam().text;
    EXPECT_NE(parsed.error().find(GetParam().error_part), std::string::npos) << parsed.error();
    EXPECT_NE(parsed.error().find(" at line "), std::string::npos) << parsed.error();
}

// A null for an optional string is rejected as a type error, not taken as absent; a numeric
// version, a repeated key, trailing text, a two-entry array, HTML and empty input all fail too.
INSTANTIATE_TEST_SUITE_P(
    Documents, InvalidManifest,
    testing::Values(
        InvalidCase{R"({"version":"1","downloadUrl":"u"})", "missing field `id`"},
        InvalidCase{R"({"id":"i","downloadUrl":"u"})", "missing field `version`"},
        InvalidCase{R"({"id":"i","version":"1"})", "missing field `downloadUrl`"},
        InvalidCase{R"({"id":"i","version":"1","downloadUrl":"u","summary":null})", "invalid type"},
        InvalidCase{R"({"id":"i","version":"1","downloadUrl":"u","signature":null})",
                    "invalid type"},
        InvalidCase{R"({"id":"i","version":1.5,"downloadUrl":"u"})", "invalid type"},
        InvalidCase{R"({"id":"i","id":"j","version":"1","downloadUrl":"u"})",
                    "duplicate field `id`"},
        InvalidCase{R"({"id":"i","version":"1","downloadUrl":"u"} x)", "trailing characters"},
        InvalidCase{R"(["i","1"])", "invalid length 2"},
        InvalidCase{"<html>502 Bad Gateway</html>", "expected value"},
        InvalidCase{"", "EOF while parsing"}));

} // namespace
} // namespace vavu
