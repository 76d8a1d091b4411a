/*
 * Runs one update check: it fetches the manifest and either offers a newer program version or
 * falls back to syncing the channel catalog. run_update_check calls offer_newer_version first, and
 * sync_channels runs only when that returns false. sync_channels parses the fetched bytes to
 * validate them and to read their version, saves the unchanged bytes under catalog_write_mutex and
 * then sends the parsed catalog through the same sender.
 */
#include "ota/UpdateCheck.h"

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "catalog/CatalogParser.h"
#include "ota/CurlFetch.h"
#include "ota/ManifestParser.h"
#include "ota/VersionCompare.h"

#include <mutex>
#include <optional>

namespace vavu {

namespace {

// Several checks may run at once (the shell starts one at a time, other
// callers need not); their saves of the catalog file take turns, so the file
// ends as the list of the later save.
std::mutex& catalog_write_mutex() {
    // A function-local static is built once, even when first calls race, so every caller locks the
    // same mutex.
    static std::mutex mutex;
    return mutex;
}

// A failed Result, where the fetch could not run, and a fetch whose succeeded() is false are both
// treated as failure.
bool fetch_succeeded(const Result<CapturedFetch>& fetch) {
    return fetch && fetch->succeeded();
}

// The manifest body from the first fetch, or from its one identical retry.
std::optional<std::string> fetch_manifest(const OtaConfig& config) {
    auto fetch_once = [&config] {
        return fetch_captured(config.manifest_url, config.manifest_timeouts,
                              config.manifest_max_bytes, config.curl_program);
    };
    auto fetch = fetch_once();
    if (!fetch_succeeded(fetch)) {
        // The retry repeats the same request to the same URL with the same limits.
        log_line("[OTA] Primary manifest failed, trying fallback: " + config.manifest_url);
        fetch = fetch_once();
    }
    if (!fetch_succeeded(fetch))
        return std::nullopt;
    // The body is moved out of the fetch result, which is discarded on return.
    return std::move(fetch->body);
}

// Sends ManifestReady and returns true when a newer version is offered.
bool offer_newer_version(const UpdateEventSender& sender, const OtaConfig& config) {
    auto body = fetch_manifest(config);
    if (!body)
        return false;
    auto manifest = parse_manifest(*body);
    if (!manifest)
        return false;
    // Equal or older counts as up to date: offered "v1.2" against current "1.2.0" gives [1,2]
    // against [1,2,0], which is not newer.
    if (!is_newer_version(manifest->version, config.current_version)) {
        log_line("[OTA] Already up to date: " + config.current_version);
        return false;
    }
    log_line("[OTA] Newer version available: " + manifest->version +
             " (current: " + config.current_version + ")");
    (void)sender.send(ManifestReady{std::move(*manifest)});
    // Returning true stops run_update_check before the channel sync, so a run that offers a
    // program update does not refresh the catalog.
    return true;
}

void save_catalog(const std::string& catalog_path, std::string_view bytes,
                  const std::string& version) {
    std::lock_guard lock(catalog_write_mutex());
    // The lock covers the whole write, so concurrent saves never interleave and the last one to
    // take the lock decides the file's contents.
    auto saved = write_file_atomically(catalog_path, bytes);
    if (saved)
        log_line("[OTA] Successfully updated channels.json (version " + version + ")");
    else
        log_line("[OTA] Warning: Could not save channels.json to disk: " + saved.error());
}

} // namespace

void sync_channels(const UpdateEventSender& sender, const std::string& catalog_path,
                   const OtaConfig& config) {
    log_line("[OTA] Syncing channels from: " + config.channels_url);
    auto fetch = fetch_captured(config.channels_url, config.channels_timeouts,
                                config.channels_max_bytes, config.curl_program);
    // A fetch that could not be performed at all gets a different text from a download that did
    // not succeed.
    if (!fetch) {
        (void)sender.send(UpdateCheckFailed{"Network request failed: " + fetch.error()});
        return;
    }
    if (!fetch->succeeded()) {
        (void)sender.send(
            UpdateCheckFailed{"Unable to download latest channels. Check Wi-Fi connection."});
        return;
    }
    auto catalog = parse_catalog(fetch->body);
    if (!catalog) {
        (void)sender.send(UpdateCheckFailed{"Invalid remote channels format: " + catalog.error()});
        return;
    }
    // The downloaded bytes are written, not a re-encoding of the parsed catalog, and the send
    // below happens whether or not the save worked.
    save_catalog(catalog_path, fetch->body, catalog->version);
    (void)sender.send(ChannelsUpdated{std::move(*catalog)});
}

void run_update_check(UpdateEventSender sender, std::string catalog_path, const OtaConfig& config) {
    log_line("[OTA] Checking for system update at: " + config.manifest_url);
    if (offer_newer_version(sender, config))
        return;
    sync_channels(sender, catalog_path, config);
}

} // namespace vavu
