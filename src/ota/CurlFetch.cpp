/*
 * Builds a fixed curl command line and runs it through run_captured, with stdout capped by the
 * caller and stderr capped here. It only turns a failure to start curl into an error. The exit
 * status, the body and the over-limit flag are passed on for CapturedFetch::succeeded to judge.
 */
#include "ota/CurlFetch.h"

namespace vavu {

namespace {

// curl -s prints nothing on stderr; whatever it prints is never read.
constexpr size_t k_max_curl_error_bytes = 64 << 10;

} // namespace

std::vector<std::string> curl_fetch_arguments(const std::string& url, CurlTimeouts timeouts,
                                              const std::string& program) {
    // -4 keeps curl on IPv4, -s silences progress output and -L follows redirects. Both timeouts
    // are given in whole seconds.
    return {program,
            "-4",
            "-k",
            "-s",
            "-L",
            "--connect-timeout",
            std::to_string(timeouts.connect_seconds),
            "--max-time",
            std::to_string(timeouts.max_seconds),
            url};
}

Result<CapturedFetch> fetch_captured(const std::string& url, CurlTimeouts timeouts,
                                     size_t max_body_bytes, const std::string& program) {
    auto run = run_captured(curl_fetch_arguments(url, timeouts, program),
                            {max_body_bytes, k_max_curl_error_bytes});
    // Reached only when curl could not be run at all.
    if (!run)
        return failure(run.error());
    return CapturedFetch{run->status, std::move(run->out), run->out_over_limit};
}

} // namespace vavu
