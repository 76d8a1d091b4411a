// Pruning edits a list in place: only the dead channels and promoted URLs
// change, whatever the list's form and layout.

#include "CatalogPrune.h"

#include "catalog/CatalogParser.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

using enum ChannelFate;

// Each case runs four checks in order: the input must parse as a catalog, pruning must succeed,
// the output must match the expected text byte for byte, and the output must parse again. Fates
// pair with channels by position, so the first fate acts on the first channel.
TEST(CatalogPrune, EditsOnlyWhatTheFatesSay) {
    // In the first case, the nested "note" object with its own "channels" key and the unknown "x"
    // key naming "streamUrl" are left as they are. Promote copies the fallbackUrl text, escape
    // included, over streamUrl. In the positional case, promoting "a" turns its seventh element
    // "s1" into its eighth, "f1". A dropped record goes together with one adjoining separator, so
    // the layout around the surviving records stays as it was.
    const struct {
        const char* what;
        std::string text;
        std::vector<ChannelFate> fates;
        std::string expected;
    } cases[] = {
        {"compact object form with unknown keys",
         R"({"note":{"channels":[1]},"version":"1","categories":[],"channels":[)"
         R"({"id":"a","name":"A","category":"x","streamUrl":"s1","x":["streamUrl"]},)"
         R"({"id":"b","name":"B","category":"x","fallbackUrl":"f\"2","streamUrl":"s2"}]})",
         {Drop, Promote},
         R"({"note":{"channels":[1]},"version":"1","categories":[],"channels":[)"
         R"({"id":"b","name":"B","category":"x","fallbackUrl":"f\"2","streamUrl":"f\"2"}]})"},
        {"positional form",
         "[\"1\", \"\", [], [[\"a\",\"A\",\"\",\"\",\"x\",\"\",\"s1\",\"f1\"],\n"
         " [\"b\",\"B\",\"\",\"\",\"x\",\"\",\"s2\"], {\"id\":\"c\",\"name\":\"C\","
         "\"category\":\"x\",\"streamUrl\":\"s3\"}]]",
         {Promote, Drop, Keep},
         "[\"1\", \"\", [], [[\"a\",\"A\",\"\",\"\",\"x\",\"\",\"f1\",\"f1\"], "
         "{\"id\":\"c\",\"name\":\"C\",\"category\":\"x\",\"streamUrl\":\"s3\"}]]"},
        {"pretty form, all dropped",
         "{\n  \"version\": \"1\",\n  \"categories\": [],\n  \"channels\": [\n    {\n"
         "      \"id\": \"a\", \"name\": \"A\", \"category\": \"x\", \"streamUrl\": \"s\"\n"
         "    }\n  ]\n}\n",
         {Drop},
         "{\n  \"version\": \"1\",\n  \"categories\": [],\n  \"channels\": []\n}\n"},
        {"pretty form, first dropped, last kept",
         "{\"channels\": [\n  {\"id\": \"a\", \"name\": \"A\", \"category\": \"x\", \"streamUrl\": "
         "\"s\"},\n  {\"id\": \"b\", \"name\": \"B\", \"category\": \"x\", \"streamUrl\": \"t\"}\n"
         "], \"version\": \"2\", \"categories\": []}",
         {Drop, Keep},
         "{\"channels\": [\n  {\"id\": \"b\", \"name\": \"B\", \"category\": \"x\", \"streamUrl\": "
         "\"t\"}\n], \"version\": \"2\", \"categories\": []}"},
    };
    for (const auto& c : cases) {
        // Parsing the input first shows each case is a valid catalog, so a failure further down
        // points at pruning and not at the test text.
        ASSERT_TRUE(parse_catalog(c.text)) << c.what;
        auto pruned = prune_catalog_text(c.text, c.fates);
        ASSERT_TRUE(pruned) << c.what << ": " << pruned.error();
        EXPECT_EQ(*pruned, c.expected) << c.what;
        EXPECT_TRUE(parse_catalog(*pruned)) << c.what;
    }
}

TEST(CatalogPrune, RefusesFatesThatDoNotFitTheList) {
    const std::string text =
        R"({"version":"1","categories":[],"channels":[{"id":"a","name":"A","category":"x","streamUrl":"s"}]})";
    // A fate list whose length differs from the channel count is refused, and the message gives
    // both numbers.
    EXPECT_EQ(prune_catalog_text(text, {Keep, Keep}).error(),
              "the list has 1 channels, expected 2");
    // This channel has no fallbackUrl, so Promote has no URL to put in place of streamUrl and the
    // prune fails.
    EXPECT_FALSE(prune_catalog_text(text, {Promote})); // nothing to promote
}

} // namespace
} // namespace vavu
