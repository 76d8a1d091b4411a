#pragma once

#include "input/Action.h"
#include "input/InputDefaults.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace vavu {

// The command pipe's location and its re-open back-off.
struct CommandPipeConfig {
    std::string fifo_path = kCommandPipePath;
    std::chrono::milliseconds backoff = kCommandPipeBackoff;
    // A line longer than this cannot be a command; it is skipped rather than
    // buffered, so an endless writer cannot exhaust memory.
    std::size_t max_line_bytes = kMaxCommandLineBytes;
};

// Reads command lines from `fd` until end of file (or a read error), logging
// and sending each known command. A final line without "\n" still counts.
void read_command_lines(int fd, const ActionSender& sender, const CommandPipeConfig& config = {});

// Removes whatever is at the FIFO path and creates a fresh FIFO (mode 0666
// before the umask). Failures are ignored: an existing FIFO is reused.
void recreate_command_fifo(const std::string& fifo_path);

// Thread body: re-creates the FIFO, then forever opens it (blocking until a
// writer appears), reads its lines and re-opens after the writers close.
// Something other than a FIFO at the path is never read (it would replay its
// lines after every back-off); the FIFO is re-created until it can be.
[[noreturn]] void run_command_pipe_reader(ActionSender sender,
                                          const CommandPipeConfig& config = {});

} // namespace vavu
