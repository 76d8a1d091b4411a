#pragma once

#include "base/Paths.h"
#include "base/TextFile.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vavu {

// PID numbers read from files the program does not control (the engine's PID
// file, the session file) are only ever signalled when they name one ordinary
// process: above 1 (0 would address our own group, 1 is init), within a
// positive 32-bit id, and neither this process, nor one of its threads (a
// thread id signals the whole process), nor its process group (whose negation
// would hit the program itself). Everything else yields nothing.
std::optional<pid_t> signal_target(std::int64_t pid);

// Text of the engine's PID file: surrounding whitespace trimmed, then a signed
// 32-bit decimal with an optional sign. Empty when it does not parse.
std::optional<std::int32_t> parse_pid_text(std::string_view text);

// True when signal 0 reaches `pid`.
bool process_exists(pid_t pid);

// Sends `signal` to the process group `pid` and then to the process `pid`;
// failures (nothing there) are ignored.
void signal_group_and_process(pid_t pid, int signal);

// Seconds since the Unix epoch on the real-time clock, 0 before the epoch.
std::uint64_t unix_seconds_now();

// Sleeps the full duration even when signals interrupt the sleep.
void sleep_fully(std::chrono::milliseconds duration);

} // namespace vavu
