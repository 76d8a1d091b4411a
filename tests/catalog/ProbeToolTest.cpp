// va-vu-catalog probe against real local servers: plain HTTP, HTTPS with a
// CA made for the test, a server that never answers, a refused port and a
// name that cannot resolve.

#include "CatalogWriter.h"
#include "base/Process.h"
#include "catalog/CatalogParser.h"
#include "support/TestSupport.h"

#include <csignal>
#include <rapidjson/document.h>

namespace vavu {
namespace {

// These are the ports the test server reports in ports.json. hang accepts but never answers, and
// refused has nothing listening.
struct Ports {
    int http = 0;
    int https = 0;
    int hang = 0;
    int refused = 0;
};

class ProbeTool : public testing::Test {
  protected:
    // One server process serves the whole suite. Its ports.json appearing in the work folder is
    // the only readiness signal, allowed up to 60 seconds. The CA file that probe() passes with
    // --ca-file lives in the same folder. work is a heap pointer because it must outlive every
    // test and is freed in TearDownTestSuite.
    static void SetUpTestSuite() {
        work = new test::TempDir;
        auto pid =
            spawn_process({"python3", test::source_dir() + "/tests/catalog/probe/stream_server.py",
                           work->path()});
        ASSERT_TRUE(pid) << pid.error();
        server = *pid;
        ASSERT_TRUE(test::eventually([] { return test::file_exists(work->file("ports.json")); },
                                     std::chrono::seconds(60)));
        rapidjson::Document document;
        document.Parse(test::read_file_or_empty(work->file("ports.json")).c_str());
        ports = {document["http"].GetInt(), document["https"].GetInt(), document["hang"].GetInt(),
                 document["refused"].GetInt()};
    }

    static void TearDownTestSuite() {
        // server stays -1 if spawning failed, so nothing is signalled. The wait reaps the child
        // after SIGTERM.
        if (server > 0) {
            ::kill(server, SIGTERM);
            (void)wait_process(server);
        }
        delete work;
    }

    static std::string http(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(ports.http) + path;
    }

    // With no fallback given, fallback_url repeats the stream URL, the same shape the importer
    // produces for a single-URL channel.
    static Channel channel(const std::string& id, const std::string& url,
                           const std::string& fallback = "") {
        Channel c;
        c.id = id;
        c.name = id;
        c.category = "news";
        c.stream_url = url;
        c.fallback_url = fallback.empty() ? url : fallback;
        return c;
    }

    // Every channel made by channel() is in "news", so the per-category tally covers all of them.
    static ChannelCatalog catalog_of(std::vector<Channel> channels) {
        return {"2026.1",
                "2026-01-01T00:00:00Z",
                {{"all", "Tất Cả", "All"}, {"news", "Tin", "News"}},
                std::move(channels)};
    }

    // Runs the prober with short time-outs so that the silent server ends the
    // run within seconds.
    static CapturedRun probe(const std::string& list, std::vector<std::string> options = {}) {
        std::vector<std::string> argv{
            VAVU_CATALOG_TOOL,   "probe", list, "--ca-file", work->file("ca.pem"), "--timeout", "3",
            "--connect-timeout", "2"};
        argv.insert(argv.end(), options.begin(), options.end());
        auto run = run_captured(argv);
        EXPECT_TRUE(run) << run.error();
        // When the tool could not be run at all, the failure is recorded above and an empty
        // CapturedRun is returned. This lets the caller's checks fail instead of crashing.
        return run ? *run : CapturedRun{};
    }

    static inline test::TempDir* work = nullptr;
    static inline pid_t server = -1;
    static inline Ports ports;
};

// Channel ids are c0, c1, … in case order, so result i in the JSON report belongs to case i. Of
// the 15 cases, 4 are "ok", which is why the news row reads 4 and 11 and the exit status is 1.
// firstByteMs must be present exactly on successful URLs. The .invalid top-level domain is
// reserved and never resolves, giving the "dns" case.
TEST_F(ProbeTool, EachFailureEndsInItsOwnClass) {
    const std::string https = "https://127.0.0.1:" + std::to_string(ports.https);
    const std::string https_by_name = "https://localhost:" + std::to_string(ports.https);
    const struct {
        std::string url;
        std::string outcome;
    } cases[] = {
        {http("/live.m3u8"), "ok"},
        {http("/master.m3u8"), "ok"},
        {http("/moved.m3u8"), "ok"},
        {https + "/live.m3u8", "ok"},
        {https_by_name + "/live.m3u8", "tls"}, // certificate only names 127.0.0.1
        {http("/nothing.m3u8"), "http-404"},
        {http("/forbidden.m3u8"), "http-403"},
        {http("/legal.m3u8"), "http-451"},
        {"http://127.0.0.1:" + std::to_string(ports.hang) + "/live.m3u8", "timeout"},
        {http("/loop-a"), "redirect-loop"},
        {http("/html"), "not-hls"},
        {http("/empty.m3u8"), "empty"},
        {http("/dead-segment.m3u8"), "segment-404"},
        {"http://127.0.0.1:" + std::to_string(ports.refused) + "/live.m3u8", "refused"},
        {"http://stream.invalid/live.m3u8", "dns"},
    };
    std::vector<Channel> channels;
    for (const auto& c : cases)
        channels.push_back(channel("c" + std::to_string(channels.size()), c.url));
    test::write_file(work->file("classes.json"), write_catalog_json(catalog_of(channels)));

    const auto run = probe(work->file("classes.json"), {"--json", work->file("classes.out")});
    EXPECT_EQ(run.status.value, 1) << run.out << run.err;
    rapidjson::Document results;
    results.Parse(test::read_file_or_empty(work->file("classes.out")).c_str());
    ASSERT_TRUE(results.IsObject());
    const auto& listed = results["channels"];
    ASSERT_EQ(listed.Size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& url = listed[rapidjson::SizeType(i)]["urls"][0];
        EXPECT_EQ(url["outcome"].GetString(), cases[i].outcome) << cases[i].url;
        EXPECT_EQ(url["firstByteMs"].IsNumber(), cases[i].outcome == "ok") << cases[i].url;
    }
    EXPECT_NE(run.out.find("http-403 (likely geo-blocked)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("news               4      11"), std::string::npos) << run.out;
}

// up works, and down fails on both URLs. spare fails on its primary but its fallback works.
// both-dead fails with 404 then not-hls. So the pruned list keeps up, and keeps spare with the
// master playlist as both its URLs.
TEST_F(ProbeTool, PruneKeepsWorkingChannelsAndPromotesWorkingFallbacks) {
    const auto live = http("/live.m3u8");
    const auto dead = http("/nothing.m3u8");
    const auto input = catalog_of({channel("up", live), channel("down", dead),
                                   channel("spare", dead, http("/master.m3u8")),
                                   channel("both-dead", dead, http("/html"))});
    const std::string text = write_catalog_json(input);
    test::write_file(work->file("prune.json"), text);

    const auto run = probe(work->file("prune.json"), {"--prune", work->file("pruned.json")});
    EXPECT_EQ(run.status.value, 1);
    EXPECT_NE(run.out.find("1 channels work only through their fallbackUrl"), std::string::npos);

    // The pruned file is the list a curator would have written by hand:
    // same layout, the dead gone, the spare URL promoted.
    auto expected = catalog_of({channel("up", live), channel("spare", http("/master.m3u8"))});
    EXPECT_EQ(test::read_file_or_empty(work->file("pruned.json")), write_catalog_json(expected));
    // Pruning writes only to the --prune path and leaves the probed input byte-for-byte unchanged.
    EXPECT_EQ(test::read_file_or_empty(work->file("prune.json")), text);

    // A list with only working channels passes, and prunes to itself.
    const auto again = probe(work->file("pruned.json"), {"--prune", work->file("again.json")});
    // Every channel now works, so the exit status drops to 0. Re-pruning changes nothing, because
    // the promoted URL already fills both fields.
    EXPECT_EQ(again.status.value, 0) << again.out;
    EXPECT_EQ(test::read_file_or_empty(work->file("again.json")),
              test::read_file_or_empty(work->file("pruned.json")));
}

// Twelve slow URLs sit on one host, with a 60-second timeout so they all finish. The server counts
// concurrent requests, and /stats, fetched with curl, reports the peak, which must not exceed
// --per-host 2.
TEST_F(ProbeTool, NeverExceedsThePerHostLimit) {
    std::vector<Channel> channels;
    for (int i = 0; i < 12; ++i)
        channels.push_back(channel("s" + std::to_string(i), http("/slow/" + std::to_string(i))));
    test::write_file(work->file("slow.json"), write_catalog_json(catalog_of(channels)));
    const auto run = probe(work->file("slow.json"), {"--per-host", "2", "--timeout", "60"});
    EXPECT_EQ(run.status.value, 0) << run.out;

    auto stats = run_captured({"curl", "-s", http("/stats")});
    ASSERT_TRUE(stats);
    rapidjson::Document document;
    document.Parse(stats->out.c_str());
    ASSERT_TRUE(document.IsObject()) << stats->out;
    EXPECT_LE(document["mostInFlight"].GetInt(), 2);
}

// In broken.json, "channels" is an object, not an array. The probe must reject it with exit 2 and
// print the same diagnostics as "check".
TEST_F(ProbeTool, BadUsageAndBrokenListsExitWithTwo) {
    test::write_file(work->file("broken.json"), "{\"version\":\"1\",\n\"channels\":{}}");
    const auto broken = probe(work->file("broken.json"));
    EXPECT_EQ(broken.status.value, 2);
    const auto check = run_captured({VAVU_CATALOG_TOOL, "check", work->file("broken.json")});
    ASSERT_TRUE(check);
    EXPECT_EQ(broken.out, check->out);

    EXPECT_EQ(probe(work->file("missing.json")).status.value, 2);
    EXPECT_EQ(probe(work->file("broken.json"), {"--per-host", "0"}).status.value, 2);
    EXPECT_EQ(probe(work->file("broken.json"), {"--frobnicate", "1"}).status.value, 2);
}

} // namespace
} // namespace vavu
