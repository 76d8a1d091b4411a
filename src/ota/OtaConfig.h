#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vavu {

// The program's own version, compared against the update manifest.
inline constexpr std::string_view k_current_version = "1.0.0";
// Exit status that tells the launcher script to start the new version.
inline constexpr int k_restart_exit_status = 42;

// Connect and whole-transfer limits handed to curl, in seconds.
struct CurlTimeouts {
    int connect_seconds = 0;
    int max_seconds = 0;
};

// What a captured fetch may collect before curl is stopped and the fetch
// counts as failed. A manifest is a few hundred bytes; the built-in channel
// list of 1,843 channels is 0.7 MB. Both leave wide room while an endless
// answer costs the handheld (1 GB) only a few megabytes.
inline constexpr size_t k_max_manifest_bytes = 64 << 10;
inline constexpr size_t k_max_channel_list_bytes = 4 << 20;

// The update server base URL baked in at build time ("https://host[:port]").
std::string compiled_update_base_url();
// The publisher's Ed25519 public key baked in at build time (standard base64
// of 32 bytes), or empty in a build without an update server.
std::string_view compiled_update_public_key();

// Everything the update workers touch outside the process: the URLs, the
// programs they run, the time-outs and the files they write. The defaults are
// the device's; tests point the fields elsewhere.
struct OtaConfig {
    std::string manifest_url = compiled_update_base_url() + "/ota/va-vu.json";
    std::string channels_url = compiled_update_base_url() + "/channels_tv.json";
    std::string curl_program = "curl";
    std::string shell_program = "/bin/sh";
    std::string current_version = std::string(k_current_version);

    CurlTimeouts manifest_timeouts = {6, 12};
    CurlTimeouts channels_timeouts = {5, 10};
    CurlTimeouts download_timeouts = {8, 120};

    size_t manifest_max_bytes = k_max_manifest_bytes;
    size_t channels_max_bytes = k_max_channel_list_bytes;

    std::string package_path = "/tmp/ra-dizar-update.zip";
    // Used when it exists; otherwise the working directory.
    std::string preferred_install_dir = "/mnt/SDCARD/Apps/va-vu";
    // Anything smaller is a truncated download or an error page.
    long long min_package_size = 50'000;
    // When set, only packages signed with this key are installed; empty only
    // in builds whose update server is no real host.
    std::string update_public_key = std::string(compiled_update_public_key());
};

} // namespace vavu
