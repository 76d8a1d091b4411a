#pragma once

#include <string_view>

namespace vavu {

// Writes one log line (a newline is appended) to standard output and flushes
// at once, so a reader on the other end of a pipe sees every event as it
// happens. Safe to call from any thread; lines never interleave.
void log_line(std::string_view line);

// Flushes standard output and ends the process with `status` at once, from
// whichever thread calls it.
[[noreturn]] void exit_now(int status);

// Prints `message` and ends the process with a status outside 0/10/42.
[[noreturn]] void fatal(std::string_view message);

} // namespace vavu
