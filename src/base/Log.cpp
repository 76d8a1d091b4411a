#include "base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace vavu {

namespace {
std::mutex& log_mutex() {
    static std::mutex mutex;
    return mutex;
}
} // namespace

void log_line(std::string_view line) {
    std::lock_guard lock(log_mutex());
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void exit_now(int status) {
    {
        std::lock_guard lock(log_mutex());
        std::fflush(stdout);
    }
    // _exit: other threads keep running during exit() and static destructors
    // would race them; the process must end with nothing torn down.
    _exit(status);
}

void fatal(std::string_view message) {
    log_line(message);
    exit_now(101);
}

} // namespace vavu
