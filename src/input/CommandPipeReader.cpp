#include "input/CommandPipeReader.h"

#include "base/Log.h"
#include "input/CommandTable.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vavu {

namespace {

constexpr std::size_t kReadBufferBytes = 8 * 1024;

void handle_line(std::string_view line, const ActionSender& sender) {
    auto command = parse_command_line(line);
    if (!command)
        return;
    log_line("[Input-FIFO] Received command: " + command->text + " -> " +
             std::string(action_name(command->action)));
    sender.send(command->action);
}

// Collects the bytes of one line at a time, dropping lines over the limit.
class LineAssembler {
  public:
    explicit LineAssembler(std::size_t max_bytes) : m_max_bytes(max_bytes) {}

    void feed(std::string_view bytes, const ActionSender& sender) {
        for (std::size_t newline; (newline = bytes.find('\n')) != std::string_view::npos;) {
            append(bytes.substr(0, newline));
            finish_line(sender);
            bytes.remove_prefix(newline + 1);
        }
        append(bytes);
    }

    void finish_line(const ActionSender& sender) {
        if (!m_overlong && !m_line.empty())
            handle_line(m_line, sender);
        m_line.clear();
        m_overlong = false;
    }

    void discard() {
        m_line.clear();
        m_overlong = false;
    }

  private:
    void append(std::string_view bytes) {
        if (m_overlong)
            return;
        if (m_line.size() + bytes.size() > m_max_bytes) {
            m_overlong = true;
            m_line.clear();
            return;
        }
        m_line.append(bytes);
    }

    std::size_t m_max_bytes;
    std::string m_line;
    bool m_overlong = false;
};

bool is_fifo(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

// Blocks until a writer opens the FIFO. Anything else left at the path (a
// file that could not be removed) is never read: its lines would be replayed
// as commands after every back-off. The FIFO is re-created instead.
int open_blocking(const CommandPipeConfig& config) {
    for (;;) {
        int fd = ::open(config.fifo_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && is_fifo(fd))
            return fd;
        if (fd >= 0) {
            ::close(fd);
            recreate_command_fifo(config.fifo_path);
        } else if (errno == EINTR) {
            continue;
        }
        std::this_thread::sleep_for(config.backoff);
    }
}

// After every writer has closed, waits for the next one without ever leaving
// the pipe without a reader. Closing first and then re-opening, a command
// written in between (a script writing command after command) would be
// thrown away by the kernel with the pipe. The new descriptor is opened
// before the old one is closed, and poll() on it waits for the next writer's
// data or close; data already buffered makes it return at once.
int reopen_after_end_of_file(int fd, const CommandPipeConfig& config) {
    std::this_thread::sleep_for(config.backoff);
    int next = ::open(config.fifo_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ::close(fd);
    if (next < 0 || !is_fifo(next)) {
        if (next >= 0)
            ::close(next);
        return open_blocking(config);
    }
    pollfd wait_for_writer{next, POLLIN, 0};
    while (::poll(&wait_for_writer, 1, -1) < 0 && errno == EINTR) {
    }
    ::fcntl(next, F_SETFL, ::fcntl(next, F_GETFL) & ~O_NONBLOCK);
    return next;
}

} // namespace

void read_command_lines(int fd, const ActionSender& sender, const CommandPipeConfig& config) {
    std::array<char, kReadBufferBytes> buffer;
    LineAssembler lines(config.max_line_bytes);
    for (;;) {
        ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // A failed read loses the line it interrupted; the pipe is then
            // re-opened like after end of file instead of spinning on it.
            lines.discard();
            break;
        }
        if (got == 0)
            break;
        lines.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), sender);
    }
    lines.finish_line(sender);
}

void recreate_command_fifo(const std::string& fifo_path) {
    ::unlink(fifo_path.c_str());
    ::mkfifo(fifo_path.c_str(), 0666);
}

void run_command_pipe_reader(ActionSender sender, const CommandPipeConfig& config) {
    recreate_command_fifo(config.fifo_path);
    int fd = open_blocking(config);
    for (;;) {
        read_command_lines(fd, sender, config);
        fd = reopen_after_end_of_file(fd, config);
    }
}

} // namespace vavu
