#pragma once

#include "base/Result.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vavu {

// How a child process ended.
struct ExitStatus {
    enum class Kind { Exited, Signaled };
    Kind kind = Kind::Exited;
    int value = 0; // exit code or signal number
    bool core_dumped = false;

    bool success() const { return kind == Kind::Exited && value == 0; }
    // "exit status: 3", "signal: 9 (SIGKILL)"
    std::string to_string() const;
    static ExitStatus from_wait_status(int status);
};

enum class ProcessGroup { Inherit, New };
enum class ChildOutput { Inherit, Discard };

struct SpawnOptions {
    ProcessGroup group = ProcessGroup::Inherit;
    ChildOutput output = ChildOutput::Inherit;
    // stdin is always the null device.
};

// Starts `argv[0]` (searched on PATH when it has no slash) with an explicit
// argument list. The child's stdin is /dev/null.
Result<pid_t> spawn_process(const std::vector<std::string>& argv, SpawnOptions options = {});

// Reaps the child without blocking: empty while it still runs; an error when
// the check itself fails (no such child).
Result<std::optional<ExitStatus>> try_wait_process(pid_t pid);
// Blocks until the child has exited and reaps it.
Result<ExitStatus> wait_process(pid_t pid);

// Runs a tool to completion with stdin empty and all output discarded.
Result<ExitStatus> run_quiet(const std::vector<std::string>& argv);

// How much of a child's output a captured run keeps. A child that prints
// more on stdout than `max_out` bytes is stopped (SIGKILL) at once: what it
// had to say is useless and must not grow without end. Stderr beyond
// `max_err` bytes is read and dropped, so the child never blocks on it.
struct CaptureLimits {
    size_t max_out = std::numeric_limits<size_t>::max();
    size_t max_err = std::numeric_limits<size_t>::max();
};

struct CapturedRun {
    ExitStatus status;
    std::string out;
    std::string err;
    // The child passed `max_out` and was killed; `out` is then empty.
    bool out_over_limit = false;
};

// Runs a program to completion with stdin empty, capturing stdout and stderr
// up to `limits`. Both pipes are drained while the child runs, so a chatty
// child can never deadlock against a full pipe.
Result<CapturedRun> run_captured(const std::vector<std::string>& argv, CaptureLimits limits = {});

} // namespace vavu
