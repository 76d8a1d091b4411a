#pragma once

#include "base/Process.h"
#include "base/Result.h"
#include "ota/OtaConfig.h"

#include <string>
#include <vector>

namespace vavu {

// One finished curl run: how it ended and what it printed on stdout (stderr is
// captured so the pipe never fills, then dropped).
struct CapturedFetch {
    ExitStatus status;
    std::string body;

    // Only a clean exit with a non-empty body counts; curl is not asked to
    // fail on HTTP errors, so an error page reaches the parser and fails there.
    bool succeeded() const { return status.success() && !body.empty(); }
};

// Runs `program` (curl, found on PATH) with exactly
//   -4 -k -s -L --connect-timeout C --max-time M URL
// with stdin empty, and waits for it. Fails only when curl cannot be started;
// the error is the system's description.
Result<CapturedFetch> fetch_captured(const std::string& url, CurlTimeouts timeouts,
                                     const std::string& program = "curl");

// The argument list above, for callers that log or test it.
std::vector<std::string> curl_fetch_arguments(const std::string& url, CurlTimeouts timeouts,
                                              const std::string& program = "curl");

} // namespace vavu
