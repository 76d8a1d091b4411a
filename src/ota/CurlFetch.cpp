#include "ota/CurlFetch.h"

namespace vavu {

std::vector<std::string> curl_fetch_arguments(const std::string& url, CurlTimeouts timeouts,
                                              const std::string& program) {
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
                                     const std::string& program) {
    auto run = run_captured(curl_fetch_arguments(url, timeouts, program));
    if (!run)
        return failure(run.error());
    return CapturedFetch{run->status, std::move(run->out)};
}

} // namespace vavu
