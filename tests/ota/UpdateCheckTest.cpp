// The update check worker and the channel sync against a real HTTPS server
// through the real curl, reached through the PATH wrapper that redirects the
// compiled-in update host to the test server.
#include "ota/UpdateCheck.h"

#include "OtaTestKit.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sys/mount.h>
#include <sys/stat.h>

namespace vavu {
namespace {

// Both paths hang off compiled_update_base_url, which the curl wrapper redirects to the local
// server.
const std::string k_manifest_path = "/ota/va-vu.json";
const std::string k_channels_path = "/channels_tv.json";

// Builds a manifest with id, version, downloadUrl and summary; the invalid-document cases show
// that a missing id or a null summary makes the manifest invalid.
std::string manifest_with_version(const std::string& version) {
    return R"({"id":"rel-2","version":")" + version +
           R"(","downloadUrl":"https://updates.va-vu.invalid/pkg.zip","summary":"s"})";
}

// A valid catalog with odd whitespace and a key the parser ignores, so a
// re-serialised file could never match it byte for byte.
const std::string k_catalog_text =
    "{ \"version\" : \"2026.10.01\",\n\t\"comment\": [1, {\"x\": null}],\n"
    "  \"categories\": [{\"id\":\"news\",\"name\":\"Tin t\\u1EE9c\"}],\n"
    "  \"channels\": [{\"id\":\"a1\",\"name\":\"A1\",\"category\":\"news\","
    "\"streamUrl\":\"https://s/a1.m3u8\"},\n"
    "   {\"id\":\"b2\",\"name\":\"B2\",\"category\":\"news\","
    "\"streamUrl\":\"https://s/b2.m3u8\"}] }  \n";

class UpdateCheck : public testing::Test {
  protected:
    // Built once per test; the sender goes to the worker and run_check drains the receiver.
    UpdateCheck() : queue(UpdateEventQueue::create()) {}

    void run_check() {
        testing::internal::CaptureStdout();
        run_update_check(queue.first, catalog_path, config);
        log = testing::internal::GetCapturedStdout();
        // Drains without blocking after the worker returns; events pile up across calls, so tests
        // that run twice clear them in between.
        while (auto event = queue.second.try_receive())
            events.push_back(std::move(*event));
    }

    // Requires the text to end at a line break, so it cannot match the start of a longer line.
    bool logged(const std::string& line) const {
        return log.find(line + "\n") != std::string::npos;
    }

    std::string manifest_url() const { return compiled_update_base_url() + k_manifest_path; }
    std::string channels_url() const { return compiled_update_base_url() + k_channels_path; }

    // Checks for exactly one event; at() and std::get throw when it is missing or of another kind,
    // failing the test instead of reading past the end.
    const UpdateCheckFailed& failed() const {
        EXPECT_EQ(events.size(), 1u);
        return std::get<UpdateCheckFailed>(events.at(0));
    }

    test::TempDir work;
    test::HttpsServer server;
    // Declared after server, whose port it needs, and before path, which adds its folder to PATH.
    test::CurlWrapper curl{server.port()};
    test::ScopedPath path{curl.bin_dir()};
    OtaConfig config;
    // work is declared first, so its folder exists when this path is made; the file itself is not
    // created here.
    std::string catalog_path = work.file("channels.json");
    std::pair<UpdateEventSender, UpdateEventReceiver> queue;
    std::vector<UpdateEvent> events;
    std::string log;
};

TEST_F(UpdateCheck, NewerVersionIsOfferedWithoutChannelSync) {
    server.serve(k_manifest_path, manifest_with_version("v1.0.1"));
    server.serve(k_channels_path, k_catalog_text);
    run_check();

    // A newer offer logs two lines and ends the check: one curl call with the manifest's 6 and 12
    // second timeouts, and no catalog file.
    EXPECT_EQ(log, "[OTA] Checking for system update at: " + manifest_url() +
                       "\n[OTA] Newer version available: v1.0.1 (current: 1.0.0)\n");
    ASSERT_EQ(events.size(), 1u);
    auto const& ready = std::get<ManifestReady>(events[0]);
    EXPECT_EQ(
        ready.manifest,
        (OtaManifest{"rel-2", "v1.0.1", "https://updates.va-vu.invalid/pkg.zip", "", "s", "", ""}));
    std::vector<std::vector<std::string>> expected_calls{
        {"-4", "-k", "-s", "-L", "--connect-timeout", "6", "--max-time", "12", manifest_url()}};
    EXPECT_EQ(curl.calls(), expected_calls);
    EXPECT_FALSE(test::file_exists(catalog_path));
}

TEST_F(UpdateCheck, UpToDateThenChannelsAreSyncedByteForByte) {
    server.serve(k_manifest_path, manifest_with_version("1.0.0"));
    server.serve(k_channels_path, k_catalog_text);
    run_check();

    EXPECT_TRUE(logged("[OTA] Already up to date: 1.0.0")) << log;
    EXPECT_TRUE(logged("[OTA] Syncing channels from: " + channels_url())) << log;
    EXPECT_TRUE(logged("[OTA] Successfully updated channels.json (version 2026.10.01)")) << log;
    ASSERT_EQ(events.size(), 1u);
    auto const& updated = std::get<ChannelsUpdated>(events[0]);
    EXPECT_EQ(updated.catalog.channels.size(), 2u);
    EXPECT_EQ(updated.catalog.categories.at(0).name, "Tin tức");
    // Written exactly as served, with its whitespace and ignored key, not rebuilt from the parsed
    // catalog.
    EXPECT_EQ(test::read_file_or_empty(catalog_path), k_catalog_text);
    ASSERT_EQ(curl.calls().size(), 2u);
    // The sync is the second call, with 5 and 10 second timeouts, shorter than the manifest's.
    EXPECT_EQ(curl.calls()[1],
              (std::vector<std::string>{"-4", "-k", "-s", "-L", "--connect-timeout", "5",
                                        "--max-time", "10", channels_url()}));
    // Nothing but the catalog is left in its folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(UpdateCheck, FailedFirstFetchIsRetriedOnce) {
    server.serve(k_manifest_path, manifest_with_version("1.0.1"));
    // The first manifest request is dropped; the retry goes to the same URL, so the fallback log
    // line shows the manifest URL again.
    server.drop_next(k_manifest_path, 1);
    run_check();

    EXPECT_TRUE(logged("[OTA] Primary manifest failed, trying fallback: " + manifest_url())) << log;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<ManifestReady>(events[0]).manifest.version, "1.0.1");
    EXPECT_EQ(server.requests(), (std::vector<std::string>{k_manifest_path, k_manifest_path}));
}

TEST_F(UpdateCheck, BothManifestFetchesFailingFallsThroughToSync) {
    server.serve(k_manifest_path, manifest_with_version("9.0"));
    // Losing both attempts counts as no answer rather than an old version, and the check moves on
    // to the sync.
    server.drop_next(k_manifest_path, 2);
    server.serve(k_channels_path, k_catalog_text);
    run_check();

    EXPECT_EQ(log, "[OTA] Checking for system update at: " + manifest_url() +
                       "\n[OTA] Primary manifest failed, trying fallback: " + manifest_url() +
                       "\n[OTA] Syncing channels from: " + channels_url() +
                       "\n[OTA] Successfully updated channels.json (version 2026.10.01)\n");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ChannelsUpdated>(events[0]));
}

class InvalidManifestDocument : public UpdateCheck,
                                public testing::WithParamInterface<std::string> {};

// An answer that arrives but does not parse is not retried; the version comparison is skipped and
// the sync runs.
TEST_P(InvalidManifestDocument, GoesStraightToSyncWithoutRetry) {
    server.serve(k_manifest_path, GetParam());
    server.serve(k_channels_path, k_catalog_text);
    run_check();

    EXPECT_EQ(server.requests(), (std::vector<std::string>{k_manifest_path, k_channels_path}));
    EXPECT_EQ(log.find("Primary manifest failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("up to date"), std::string::npos) << log;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ChannelsUpdated>(events[0]));
}

// No id, a null summary, an HTML error page and a JSON array where an object belongs.
INSTANTIATE_TEST_SUITE_P(
    Documents, InvalidManifestDocument,
    testing::Values(R"({"version":"9.0","downloadUrl":"u"})",
                    R"({"id":"i","version":"9.0","downloadUrl":"u","summary":null})",
                    "<html>Service unavailable</html>", "[\"i\"]"));

TEST_F(UpdateCheck, MissingCurlIsReportedBySync) {
    test::TempDir empty_bin;
    // Replacing PATH with an empty folder means curl cannot be started, so every fetch fails.
    test::ScopedPath no_curl(empty_bin.path(), test::ScopedPath::Mode::Replace);
    run_check();

    // The event carries the sync's error from starting curl; the two manifest failures show only
    // in the log.
    EXPECT_EQ(failed().message, "Network request failed: No such file or directory (os error 2)");
    EXPECT_TRUE(logged("[OTA] Primary manifest failed, trying fallback: " + manifest_url()));
    EXPECT_EQ(log.find("up to date"), std::string::npos);
}

TEST_F(UpdateCheck, EmptyOrFailedChannelDownload) {
    // An empty body fails the sync the same way a dropped connection does, with the same message,
    // and creates no catalog file.
    server.serve(k_channels_path, "");
    run_check();
    EXPECT_EQ(failed().message, "Unable to download latest channels. Check Wi-Fi connection.");

    events.clear();
    server.serve(k_channels_path, k_catalog_text);
    server.drop_next(k_channels_path, 1);
    run_check();
    EXPECT_EQ(failed().message, "Unable to download latest channels. Check Wi-Fi connection.");
    EXPECT_FALSE(test::file_exists(catalog_path));
}

TEST_F(UpdateCheck, InvalidCatalogLeavesTheFileAlone) {
    test::write_file(catalog_path, "old catalog");
    // The catalog lacks channels; the message names the field and the old file keeps its contents.
    server.serve(k_channels_path, R"({"version":"1","categories":[]})");
    run_check();

    EXPECT_TRUE(failed().message.starts_with("Invalid remote channels format: "))
        << failed().message;
    EXPECT_NE(failed().message.find("`channels`"), std::string::npos) << failed().message;
    EXPECT_EQ(test::read_file_or_empty(catalog_path), "old catalog");
}

TEST_F(UpdateCheck, SyncKeepsTheCatalogFilePermissions) {
    test::write_file(catalog_path, "old catalog");
    // The mode set here must survive the catalog being replaced.
    chmod(catalog_path.c_str(), 0640);
    server.serve(k_channels_path, k_catalog_text);
    run_check();
    EXPECT_EQ(test::read_file_or_empty(catalog_path), k_catalog_text);
    EXPECT_EQ(test::file_mode(catalog_path), 0640);
}

TEST_F(UpdateCheck, UnwritableCatalogStillUpdatesTheRunningProgram) {
    VAVU_REQUIRE_SANDBOX(); // a read-only mount stops even root
    std::string dir = work.file("readonly");
    std::filesystem::create_directories(dir);
    ASSERT_EQ(mount("tmpfs", dir.c_str(), "tmpfs", MS_RDONLY, nullptr), 0);
    catalog_path = dir + "/channels.json";
    server.serve(k_channels_path, k_catalog_text);
    run_check();
    // Unmounted before any check can return early, so a failing assertion never leaves the mount
    // behind.
    umount(dir.c_str());

    EXPECT_TRUE(log.find("[OTA] Warning: Could not save channels.json to disk: Read-only file "
                         "system (os error 30)\n") != std::string::npos)
        << log;
    EXPECT_EQ(log.find("Successfully updated"), std::string::npos);
    // Failing to save is only a warning: the downloaded catalog still reaches the program through
    // the event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<ChannelsUpdated>(events[0]).catalog.version, "2026.10.01");
}

TEST_F(UpdateCheck, ABodyPastItsLimitIsAFailedFetch) {
    std::string manifest = manifest_with_version("1.0.1");
    server.serve(k_manifest_path, manifest);
    server.serve(k_channels_path, k_catalog_text);
    config.manifest_max_bytes = manifest.size() - 1;
    config.channels_max_bytes = k_catalog_text.size();
    run_check();
    // One byte too many fails both manifest attempts; exactly the limit passes.
    EXPECT_TRUE(logged("[OTA] Primary manifest failed, trying fallback: " + manifest_url())) << log;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ChannelsUpdated>(events[0]));

    // config keeps the first run's limits; only the channel limit drops, to one byte under the
    // catalog.
    events.clear();
    test::write_file(catalog_path, "old catalog");
    config.channels_max_bytes = k_catalog_text.size() - 1;
    run_check();
    EXPECT_EQ(failed().message, "Unable to download latest channels. Check Wi-Fi connection.");
    // A body over the limit is reported as a failed download and leaves the old catalog in place.
    EXPECT_EQ(test::read_file_or_empty(catalog_path), "old catalog");
}

// Reads VmHWM from /proc/self/status; atol skips the spaces after the 6-character label and stops
// at " kB". Returns -1 when the line is absent.
long peak_rss_kb() {
    std::string status = test::read_file_or_empty("/proc/self/status");
    auto at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

// The peak resident size of this process in KiB, reset first to what is
// resident now; -1 where the kernel offers no reset.
long reset_peak_rss_kb() {
    // Only a successful write followed by a successful close counts, since a buffered write error
    // may first show at fclose.
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        bool reset = std::fputs("5", refs) >= 0;
        if (std::fclose(refs) == 0 && reset)
            return peak_rss_kb();
    }
    return -1;
}

TEST_F(UpdateCheck, EndlessAnswersAreCutOffWithinTheirLimits) {
    // Neither answer ever ends, so only the byte limits stop the reads.
    server.endless(k_manifest_path);
    server.endless(k_channels_path);
    long before = reset_peak_rss_kb();
    run_check();
    long growth = peak_rss_kb() - before;

    EXPECT_TRUE(logged("[OTA] Primary manifest failed, trying fallback: " + manifest_url())) << log;
    EXPECT_EQ(failed().message, "Unable to download latest channels. Check Wi-Fi connection.");
    // The manifest is fetched twice and the channel list once: a failed sync is not retried.
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{k_manifest_path, k_manifest_path, k_channels_path}));
    // Growth is checked only when the reset worked; otherwise before is -1 and the peak may date
    // from before the check.
    if (before > 0) {
        // The channel list's 4 MiB cap plus allocator slack, not gigabytes.
        std::cout << "peak resident growth: " << growth << " KiB\n";
        EXPECT_LT(growth, 32 * 1024);
    }
}

TEST_F(UpdateCheck, GoneReceiverIsIgnored) {
    server.serve(k_manifest_path, manifest_with_version("2.0"));
    { auto dropped = std::move(queue.second); }
    testing::internal::CaptureStdout();
    run_update_check(queue.first, catalog_path, config);
    EXPECT_TRUE(testing::internal::GetCapturedStdout().find("Newer version available: 2.0") !=
                std::string::npos);
}

} // namespace
} // namespace vavu
