#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vavu {

struct ProbeOptions {
    int per_host = 4;                // transfers in flight to one host name
    int total = 64;                  // transfers in flight altogether
    long connect_timeout_ms = 5000;  // each connection
    long timeout_ms = 15000;         // one URL, from its first request to its verdict
    std::string ca_file;             // extra trusted CAs (PEM), empty: the system's
    size_t playlist_limit = 1 << 20; // bytes of a playlist read at most
};

struct UrlVerdict {
    // "ok", "http-<code>", "timeout", "dns", "tls", "refused", "not-hls",
    // "empty", "redirect-loop", "segment-<code, \"empty\" or one of these>", or "error"
    // for other transport failures (see `detail`).
    std::string outcome;
    std::string detail;        // libcurl's words for transport failures
    double first_byte_ms = -1; // start of the probe to the first segment byte
    bool ok() const { return outcome == "ok"; }
};

// Probes each URL the way the stream engine starts playing it: the playlist,
// through a master playlist to its first variant, then the first bytes of the
// first segment. Runs them concurrently over libcurl's multi interface
// (connections reused, HTTP/2 when the server offers it) within the limits of
// `options`. `progress(done, total)` is called from this thread as URLs finish.
std::vector<UrlVerdict> probe_urls(const std::vector<std::string>& urls,
                                   const ProbeOptions& options,
                                   const std::function<void(size_t, size_t)>& progress);

} // namespace vavu
