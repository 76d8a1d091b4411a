// The catalog loader's decision table: which candidate is chosen, when the
// embedded default is used, and which path is remembered.

#include "catalog/CatalogLoader.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vavu {
namespace {

using test::TempDir;
using test::write_file;

// A valid catalog whose version is embedded, so each test can tell the fallback apart from a file
// load by the version alone.
constexpr const char* embedded_text =
    R"({"version":"embedded","categories":[{"id":"all","name":"T"}],"channels":[]})";

// Builds a valid catalog with the given number of channels, with ids c0, c1 and so on and version
// file; for example, 2 gives two channel objects joined by one comma.
std::string catalog_with(int channels) {
    std::string list;
    for (int i = 0; i < channels; ++i)
        list += std::string(i ? "," : "") + R"({"id":"c)" + std::to_string(i) +
                R"(","name":"N","category":"all","streamUrl":"u"})";
    return R"({"version":"file","categories":[],"channels":[)" + list + "]}";
}

class CatalogLoaderTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Three candidates tried in order, the last-resort path kept when none exists, and the
    // embedded text.
    CatalogSources sources{{dir.file("a.json"), dir.file("b.json"), dir.file("c.json")},
                           dir.file("last.json"),
                           embedded_text};

    // Loads and returns the log written while loading.
    std::string load(LoadedCatalog& loaded) {
        ::testing::internal::CaptureStdout();
        // The loader logs to stdout, so capturing starts before the load and its text is collected
        // right after.
        loaded = load_catalog(sources);
        return ::testing::internal::GetCapturedStdout();
    }
};

constexpr const char* fallback_line =
    "[Catalog] File not found or invalid, using built-in default channels\n";

TEST_F(CatalogLoaderTest, FirstExistingCandidateWins) {
    write_file(dir.file("b.json"), catalog_with(3));
    write_file(dir.file("c.json"), catalog_with(1));
    LoadedCatalog loaded;
    // b.json wins over c.json only because a.json does not exist; whether a.json exists is all
    // that decides it, as the next test shows.
    EXPECT_EQ(load(loaded), "[Catalog] Loaded 3 channels from " + dir.file("b.json") + "\n");
    EXPECT_EQ(loaded.path, dir.file("b.json"));
    EXPECT_EQ(loaded.catalog.version, "file");
}

TEST_F(CatalogLoaderTest, BrokenFirstCandidateDoesNotFallThrough) {
    const std::vector<std::string> broken{"{", "", "{\"version\":\"1\"}", "\xff\xfe"};
    for (const auto& text : broken) {
        // Each pass rewrites a.json with one broken text while b.json stays valid.
        write_file(dir.file("a.json"), text);
        write_file(dir.file("b.json"), catalog_with(2));
        LoadedCatalog loaded;
        EXPECT_EQ(load(loaded), fallback_line) << text;
        EXPECT_EQ(loaded.catalog.version, "embedded");
        // The broken file's path is still remembered although the embedded catalog is used, and
        // the valid b.json is never tried.
        EXPECT_EQ(loaded.path, dir.file("a.json"));
    }
}

TEST_F(CatalogLoaderTest, DirectoryCandidateIsChosenAndFallsBack) {
    // A directory at the first candidate counts as existing, so it is chosen, and failing to read
    // it leads to the fallback.
    std::filesystem::create_directory(dir.file("a.json"));
    write_file(dir.file("b.json"), catalog_with(2));
    LoadedCatalog loaded;
    EXPECT_EQ(load(loaded), fallback_line);
    EXPECT_EQ(loaded.path, dir.file("a.json"));
    EXPECT_EQ(loaded.catalog.version, "embedded");
}

TEST_F(CatalogLoaderTest, NoCandidateRemembersTheLastResortPath) {
    LoadedCatalog loaded;
    EXPECT_EQ(load(loaded), fallback_line);
    EXPECT_EQ(loaded.path, dir.file("last.json"));
    EXPECT_EQ(loaded.catalog.version, "embedded");
    // The default last resort is a bare relative name.
    EXPECT_EQ(CatalogSources{}.last_resort, "channels.json");
}

TEST_F(CatalogLoaderTest, DefaultCandidatesAreTheInstalledAndDevelopmentPaths) {
    const std::vector<std::string> expected{"/mnt/SDCARD/Apps/va-vu/channels.json",
                                            "./channels.json", "./package/channels.json",
                                            "../package/channels.json"};
    EXPECT_EQ(CatalogSources{}.candidates, expected);
}

TEST_F(CatalogLoaderTest, InvalidEmbeddedDefaultIsFatal) {
    // A number where the version string belongs makes the embedded text fail to parse; the loader
    // then exits with code 101 and prints the parser's message.
    sources.embedded_text = "{\"version\":1}";
    // The log goes to stdout; the death test matches what the child wrote to
    // stderr, so the child sends one to the other.
    EXPECT_EXIT(
        {
            ::dup2(2, 1);
            load_catalog(sources);
        },
        ::testing::ExitedWithCode(101),
        "Invalid embedded channels.json: invalid type: integer `1`, expected a string at line 1 "
        "column 12");
}

// Errors come as the system message with its number, or as a fixed text for invalid UTF-8; valid
// text comes back unchanged.
TEST(ReadTextFile, ReportsSystemErrorsAndInvalidUtf8) {
    TempDir dir;
    EXPECT_EQ(read_text_file(dir.file("missing")).error(),
              "No such file or directory (os error 2)");
    EXPECT_EQ(read_text_file(dir.path()).error(), "Is a directory (os error 21)");
    write_file(dir.file("bad"), "{\"a\":\"\xc3\x28\"}");
    EXPECT_EQ(read_text_file(dir.file("bad")).error(), "stream did not contain valid UTF-8");
    write_file(dir.file("good"), "Tất Cả");
    EXPECT_EQ(read_text_file(dir.file("good")).value(), "Tất Cả");
}

} // namespace
} // namespace vavu
