// va-vu-catalog import: hostile playlists, and the public playlists the
// built-in list is made from.

#include "PlaylistImport.h"

#include "CatalogWriter.h"
#include "base/Process.h"
#include "catalog/CatalogParser.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace vavu {
namespace {

// "id category name stream fallback" per channel, one line each.
std::string summary(const ChannelCatalog& catalog) {
    // An empty catalog gives an empty string, which is what the empty and header-only case
    // expects.
    std::string out;
    for (const auto& c : catalog.channels)
        out += c.id + " " + c.category + " " + c.name + " " + c.stream_url + " " + c.fallback_url +
               "\n";
    return out;
}

// Each note gets its own trailing newline, so no notes give "" and one note gives "note\n",
// matching the expected strings below.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

// Wraps the text as one playlist named "p.m3u", which is why every expected note begins
// "p.m3u:<line>:". Default options carry no group map, so unmapped groups land in the importer's
// default category, which the cases show as "local".
ImportResult import_text(const std::string& text, const ImportOptions& options = {}) {
    return import_playlists({{"p.m3u", read_playlist(text)}}, options);
}

// Notes cite the line of the URL, or of the #EXTINF when no URL follows. In the header case the
// lines run 1 #EXTM3U, 2–4 for A with its user-agent option, 5–7 for B, 8–9 for C, whose "|"
// suffix is flagged, and 10–11 for D, whose header is an #EXTINF attribute. E survives because
// network-caching is not a request header. In the duplicates case, B's URL merges into A, "a.X"
// matches "A.x" case-insensitively and becomes the fallback, and the slugs "a-x" and "A-X"
// collide, giving "a-x-2".
TEST(PlaylistImport, HostilePlaylists) {
    const struct {
        const char* what;
        std::string playlist;
        std::string channels;
        std::string notes;
    } cases[] = {
        {"plain",
         "#EXTM3U\n#EXTINF:-1 tvg-id=\"VTV1.vn@HD\" group-title=\"News\",VTV1 HD\n"
         "http://a.example/vtv1.m3u8\n",
         "vtv1.vn@hd news VTV1 HD http://a.example/vtv1.m3u8 http://a.example/vtv1.m3u8\n", ""},
        {"BOM, CRLF and no header", "\xEF\xBB\xBF#EXTINF:-1,Kênh A\r\nhttps://a.example/a.m3u8\r\n",
         "k-nh-a local Kênh A https://a.example/a.m3u8 https://a.example/a.m3u8\n",
         "p.m3u:1: no #EXTM3U header, read as an extended M3U playlist anyway\n"},
        {"lone CR line ends and a comma inside quotes",
         "#EXTM3U\r#EXTINF:-1 group-title=\"Kids, Family;Animation\" tvg-name=\"X\",  Toon   TV \r"
         "http://t.example/t.m3u8",
         "toon-tv kids Toon TV http://t.example/t.m3u8 http://t.example/t.m3u8\n", ""},
        {"group-title entries: the first one known wins; #EXTGRP fills in",
         "#EXTM3U\n#EXTINF:-1 group-title=\"Religious;Sports\",S\nhttp://s.example/1\n"
         "#EXTINF:-1,M\n#EXTGRP:Music\nhttp://s.example/2\n",
         "s sports S http://s.example/1 http://s.example/1\n"
         "m music M http://s.example/2 http://s.example/2\n",
         ""},
        {"entries needing headers are left out",
         "#EXTM3U\n#EXTINF:-1,A\n#EXTVLCOPT:http-user-agent=Mozilla\nhttp://h.example/a\n"
         "#EXTINF:-1,B\n#EXTVLCOPT:http-referrer=http://x/\nhttp://h.example/b\n"
         "#EXTINF:-1,C\nhttp://h.example/c|User-Agent=Mozilla\n"
         "#EXTINF:-1 http-user-agent=\"X\",D\nhttp://h.example/d\n"
         "#EXTINF:-1,E\n#EXTVLCOPT:network-caching=1000\nhttp://h.example/e\n",
         "e local E http://h.example/e http://h.example/e\n",
         "p.m3u:4: needs request header http-user-agent, left out\n"
         "p.m3u:7: needs request header http-referrer, left out\n"
         "p.m3u:9: needs request headers (\"|User-Agent=Mozilla\"), left out\n"
         "p.m3u:11: needs request header http-user-agent, left out\n"},
        {"schemes, relative URLs and stray lines, each with its line",
         "#EXTM3U\n#EXTINF:-1,R\nrtmp://r.example/live\n#EXTINF:-1,Rel\nlive/index.m3u8\n"
         "http://orphan.example/x\n#EXTINF:-1,NoUrl\n#EXTINF:-1,Ok\nHTTPS://ok.example/\n"
         "#EXTINF:-1,NoHost\nhttp:///path\n#EXTINF:-1,Last\n",
         "ok local Ok HTTPS://ok.example/ HTTPS://ok.example/\n",
         "p.m3u:3: unsupported scheme \"rtmp\", left out\n"
         "p.m3u:5: relative URL \"live/index.m3u8\" (no scheme), left out\n"
         "p.m3u:6: URL without #EXTINF, left out\n"
         "p.m3u:7: #EXTINF without a URL, left out\n"
         "p.m3u:11: no host in \"http:///path\", left out\n"
         "p.m3u:12: #EXTINF without a URL, left out\n"},
        {"duplicates: same URL merged, same tvg-id gives the fallback, ids stay unique",
         "#EXTM3U\n#EXTINF:-1 tvg-id=\"A.x\",A\nhttp://d.example/1\n"
         "#EXTINF:-1 tvg-id=\"B.x\",B\nhttp://d.example/1\n"
         "#EXTINF:-1 tvg-id=\"a.X\",A backup\nhttp://d.example/2\n"
         "#EXTINF:-1 tvg-id=\"A.x\",A third\nhttp://d.example/3\n"
         "#EXTINF:-1,a.x\nhttp://d.example/4\n#EXTINF:-1,A-X\nhttp://d.example/5\n",
         "a.x local A http://d.example/1 http://d.example/2\n"
         "a-x local a.x http://d.example/4 http://d.example/4\n"
         "a-x-2 local A-X http://d.example/5 http://d.example/5\n",
         "p.m3u:5: same URL as p.m3u:3, merged\n"
         "p.m3u:9: third URL for tvg-id \"A.x\", left out\n"},
        {"names fall back to tvg-name, then tvg-id; nothing at all gives \"channel\"",
         "#EXTM3U\n#EXTINF:-1 tvg-name=\"Named\",\nhttp://n.example/1\n"
         "#EXTINF:-1 tvg-id=\"Only.id\",\nhttp://n.example/2\n#EXTINF:-1,\nhttp://n.example/3\n",
         "named local Named http://n.example/1 http://n.example/1\n"
         "only.id local Only.id http://n.example/2 http://n.example/2\n"
         "channel local channel http://n.example/3 http://n.example/3\n",
         ""},
        {"empty and header-only playlists", "#EXTM3U\n\n", "", ""},
    };
    // The cases are checked in order. Each case reports its own description on failure, so one bad
    // case does not hide the others.
    for (const auto& c : cases) {
        const auto result = import_text(c.playlist);
        EXPECT_EQ(summary(result.catalog), c.channels) << c.what;
        EXPECT_EQ(joined(result.notes), c.notes) << c.what;
        // Whatever went in, what comes out is a list the program reads back.
        auto reread = parse_catalog(write_catalog_json(result.catalog));
        // The ASSERT is needed because the next line dereferences the parse result.
        ASSERT_TRUE(reread) << c.what << ": " << reread.error();
        EXPECT_EQ(*reread, result.catalog) << c.what;
    }
}

// The group_map keys are lower case, while the playlist says "NEWS". So the lookup ignores case,
// and "Cooking", which has no entry, falls to default_category.
TEST(PlaylistImport, MappingDefaultsAndFieldsDerivedFromTheName) {
    ImportOptions options;
    options.group_map["religious"] = "local";
    options.group_map["news"] = "vtv";
    options.default_category = "kids";
    const auto result = import_text(
        "#EXTM3U\n#EXTINF:-1 group-title=\"Religious\",Đài Phát Thanh Truyền Hình\nhttp://a/1\n"
        "#EXTINF:-1 group-title=\"NEWS\",N\nhttp://a/2\n#EXTINF:-1 group-title=\"Cooking\",C\n"
        "http://a/3\n",
        options);
    ASSERT_EQ(result.catalog.channels.size(), 3u);
    const Channel& first = result.catalog.channels[0];
    EXPECT_EQ(first.category, "local");
    // "Đài Phát T" is ten code points but more than ten bytes, so a byte cut would split a
    // multi-byte character.
    EXPECT_EQ(first.short_name, "Đài Phát T"); // ten characters, not ten bytes
    EXPECT_EQ(first.frequency, "Live Stream");
    // Each run of non-ASCII or non-letter characters becomes one dash, and leading ones are
    // dropped. So "Đài" gives "i", "Phát" gives "ph-t" and "Truyền" gives "truy-n".
    EXPECT_EQ(first.id, "i-ph-t-thanh-truy-n-h-nh"); // the slug keeps ASCII letters only
    EXPECT_EQ(result.catalog.channels[1].category, "vtv");
    EXPECT_EQ(result.catalog.channels[2].category, "kids");
    // The full standard category list is written whichever categories the channels use.
    EXPECT_EQ(result.catalog.categories, standard_categories());
    // The colour depends on the id alone.
    const auto alone = import_text("#EXTM3U\n#EXTINF:-1 tvg-id=\"N\",N\nhttp://b/\n");
    // The same id "N" sits at index 1 here, after another channel and with a different name. Equal
    // colours show that neither position nor name feeds the colour.
    const auto among = import_text("#EXTM3U\n#EXTINF:-1,X\nhttp://c/\n#EXTINF:-1 tvg-id=\"N\",Y\n"
                                   "http://d/\n");
    EXPECT_EQ(alone.catalog.channels[0].color, among.catalog.channels[1].color);
}

// Runs the built catalog tool as a separate process over every .m3u under the shared playlists
// folder. It then checks the output parses, is large, has unique ids and is reproducible.
TEST(PlaylistImport, PublicPlaylistsGiveAListTheProgramReads) {
    const std::string folder = test::source_dir() + "/../shared/data/playlists";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "the public playlists are not next to the source tree";
    std::vector<std::string> argv{VAVU_CATALOG_TOOL, "import"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".m3u")
            argv.push_back(entry.path().string());
    }
    // Directory iteration order is unspecified. Sorting everything after the tool path and
    // "import" fixes the input order, so the byte comparison below is meaningful.
    std::sort(argv.begin() + 2, argv.end());
    test::TempDir dir;
    // "-o" and the path go last so that argv.back() is the output path, which is swapped for the
    // second run.
    argv.insert(argv.end(), {"-o", dir.file("all.json")});
    auto first = run_captured(argv);
    ASSERT_TRUE(first && first->status.success()) << (first ? first->err : first.error());
    auto catalog = parse_catalog(test::read_file_or_empty(dir.file("all.json")));
    ASSERT_TRUE(catalog) << catalog.error();
    EXPECT_GT(catalog->channels.size(), 1000u);
    std::set<std::string> ids;
    for (const auto& channel : catalog->channels)
        EXPECT_TRUE(ids.insert(channel.id).second) << channel.id;
    // Same input, same bytes.
    argv.back() = dir.file("again.json");
    // The second run writes to a different file. Comparing the two files catches any output that
    // depends on time, hashing order or memory layout.
    ASSERT_TRUE(run_captured(argv));
    EXPECT_EQ(test::read_file_or_empty(dir.file("again.json")),
              test::read_file_or_empty(dir.file("all.json")));
    // Prints the tool's stderr from its last "import:" onward, so the test log shows the import's
    // closing report.
    std::printf("%s", first->err.substr(first->err.rfind("import:")).c_str());
}

// Each failing argument list covers one cause: a missing file, a file with a byte that is not
// valid UTF-8, a map to an unknown category, "all" as default category, no playlist, and "-o"
// without a path. Each must exit with status 2 and leave out.json absent. That absence is also
// what lets the good run afterwards start from nothing.
TEST(PlaylistImport, BadUsageAndUnreadablePlaylistsWriteNothing) {
    test::TempDir dir;
    test::write_file(dir.file("ok.m3u"), "#EXTM3U\n#EXTINF:-1,A\nhttp://a/\n");
    test::write_file(dir.file("latin1.m3u"), "#EXTM3U\n#EXTINF:-1,caf\xe9\nhttp://b/\n");
    const std::string out = dir.file("out.json");
    const std::vector<std::vector<std::string>> failing{
        {dir.file("ok.m3u"), dir.file("missing.m3u"), "-o", out},
        {dir.file("ok.m3u"), dir.file("latin1.m3u"), "-o", out},
        {dir.file("ok.m3u"), "--map", "News=weather", "-o", out},
        {dir.file("ok.m3u"), "--default-category", "all", "-o", out},
        {"-o", out},
        {dir.file("ok.m3u"), "-o"},
    };
    for (const auto& arguments : failing) {
        std::vector<std::string> argv{VAVU_CATALOG_TOOL, "import"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto run = run_captured(argv);
        ASSERT_TRUE(run);
        // Every list has at least two elements, so arguments[1] is a valid label.
        EXPECT_EQ(run->status.value, 2) << arguments[1];
        EXPECT_FALSE(test::file_exists(out)) << arguments[1];
    }
    auto good = run_captured({VAVU_CATALOG_TOOL, "import", dir.file("ok.m3u"), "-o", out});
    ASSERT_TRUE(good && good->status.success());
    // One imported channel still yields 8 categories, matching the full standard list written by
    // the importer.
    EXPECT_EQ(run_captured({VAVU_CATALOG_TOOL, "check", out})->out,
              out + ": OK, 1 channels in 8 categories\n");
}

// Regenerates the built-in list with the Python script driving this tool and requires it to equal
// the checked-in assets/channels.json byte for byte.
TEST(PlaylistImport, BuiltInListIsRegeneratedThroughTheImporter) {
    const std::string folder = test::source_dir() + "/../shared/data/playlists";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "the public playlists are not next to the source tree";
    test::TempDir dir;
    auto run = run_captured({"python3", test::source_dir() + "/tools/make-catalog/make_catalog.py",
                             folder, "-o", dir.file("channels.json"), "--tool", VAVU_CATALOG_TOOL});
    ASSERT_TRUE(run && run->status.success()) << (run ? run->err : run.error());
    // The comparison uses == inside EXPECT_TRUE, so a mismatch does not dump both large files into
    // the log.
    EXPECT_TRUE(test::read_file_or_empty(dir.file("channels.json")) ==
                test::read_file_or_empty(test::source_dir() + "/assets/channels.json"));
}

} // namespace
} // namespace vavu
