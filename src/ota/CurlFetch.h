#pragma once

#include "base/Process.h"
#include "base/Result.h"
#include "ota/OtaConfig.h"

#include <string>
#include <vector>

namespace vavu {

// One finished curl run: how it ended and what it printed on stdout (stderr is
// drained so the pipe never fills, then dropped).
struct CapturedFetch {
    ExitStatus status;
    std::string body;
    // The body passed its limit and curl was stopped; `body` is empty.
    bool over_limit = false;

    // Only a clean exit with a non-empty body within its limit counts; curl
    // is not asked to fail on HTTP errors, so an error page reaches the
    // parser and fails there.
    bool succeeded() const { return status.success() && !over_limit && !body.empty(); }
};

// Runs `program` (curl, found on PATH) with exactly
//   -4 -k -s -L --connect-timeout C --max-time M URL
// with stdin empty, and waits for it. A server that sends more than
// `max_body_bytes` (an endless answer) gets curl killed at that point: the
// fetch then counts as failed and memory stays bounded by the limit. Fails
// only when curl cannot be started; the error is the system's description.
Result<CapturedFetch> fetch_captured(const std::string& url, CurlTimeouts timeouts,
                                     size_t max_body_bytes, const std::string& program = "curl");

// The argument list above, for callers that log or test it.
std::vector<std::string> curl_fetch_arguments(const std::string& url, CurlTimeouts timeouts,
                                              const std::string& program = "curl");

} // namespace vavu
