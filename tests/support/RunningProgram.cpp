/*
 * Runs the program under test as a child whose stdin is one pipe and whose stdout and stderr share
 * another, and offers helpers to drive it. A reader thread splits the output into lines under
 * m_mutex and signals m_changed, which wait_for_line and wait_exit sleep on. wait_exit caches the
 * first exit status it sees and then gives the reader up to 2 s to reach end of file. The
 * destructor kills a child that is still running, closes stdin and joins the reader. Two free
 * functions set up a background session to reconnect to and write to the program's command FIFO.
 */
#include "support/RunningProgram.h"

#include "support/TestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vavu::test {

namespace {

// Runs only in the forked child: it wires the pipes to fds 0-2 and applies the working directory
// and the environment changes before exec. Exit code 126 means chdir failed, and 127 means execvp
// did.
void exec_child(const ProgramOptions& options, int in_read, int out_write) {
    dup2(in_read, 0);
    dup2(out_write, 1);
    dup2(out_write, 2);
    if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0)
        _exit(126);
    for (auto const& name : options.unset_env)
        unsetenv(name.c_str());
    for (auto const& [name, value] : options.env)
        setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (auto const& arg : options.argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

} // namespace

RunningProgram::RunningProgram(ProgramOptions options) {
    if (options.argv.empty())
        options.argv = {binary_path()};
    int in_pipe[2], out_pipe[2];
    // O_CLOEXEC closes the original pipe fds on exec, so after exec the child holds these pipes
    // only as fds 0-2.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0)
        std::abort();
    m_pid = fork();
    if (m_pid == 0)
        exec_child(options, in_pipe[0], out_pipe[1]);
    // The parent closes the child's ends; if out_pipe[1] stayed open here, the reader would never
    // see end of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    m_stdin = in_pipe[1];
    m_reader = std::thread([this, fd = out_pipe[0]] { read_output(fd); });
}

RunningProgram::~RunningProgram() {
    // A zero timeout only checks for an exit; a child that is still running gets SIGKILL and up to
    // 5 s to be reaped before the reader is joined.
    if (!wait_exit(0ms)) {
        kill(m_pid, SIGKILL);
        wait_exit(5s);
    }
    close_stdin();
    if (m_reader.joinable())
        m_reader.join();
}

void RunningProgram::read_output(int fd) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(n));
        std::lock_guard lock(m_mutex);
        // Output is split on '\n' as it arrives, and a partial line waits in `pending`: reads of
        // "ab" and then "c\nd" store "abc" and keep "d".
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
            m_lines.push_back(pending.substr(0, nl));
        m_changed.notify_all();
    }
    close(fd);
    std::lock_guard lock(m_mutex);
    // A final line without a newline is still stored at end of file.
    if (!pending.empty())
        m_lines.push_back(pending);
    m_eof = true;
    m_changed.notify_all();
}

bool RunningProgram::wait_for_line(const std::string& needle, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // The predicate also wakes on end of file, and the count afterwards separates a found line
    // from an exit without one, so an ended program gives false at once instead of waiting out the
    // timeout.
    return m_changed.wait_for(lock, timeout, [&] {
        for (auto const& line : m_lines)
            if (line.find(needle) != std::string::npos)
                return true;
        return m_eof;
    }) && count_lines_locked(needle) > 0;
}

size_t RunningProgram::count_lines(const std::string& needle) {
    std::lock_guard lock(m_mutex);
    return count_lines_locked(needle);
}

size_t RunningProgram::count_lines_locked(const std::string& needle) const {
    size_t count = 0;
    for (auto const& line : m_lines)
        count += line.find(needle) != std::string::npos;
    return count;
}

std::vector<std::string> RunningProgram::lines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::string RunningProgram::output() {
    std::string all;
    for (auto const& line : lines())
        all += line + "\n";
    return all;
}

void RunningProgram::type(const std::string& text) {
    if (m_stdin >= 0 && write(m_stdin, text.data(), text.size()) < 0)
        ADD_FAILURE() << "writing to the program's stdin failed";
}

void RunningProgram::close_stdin() {
    if (m_stdin >= 0)
        close(m_stdin);
    m_stdin = -1;
}

std::optional<ExitStatus> RunningProgram::wait_exit(std::chrono::milliseconds timeout) {
    if (m_exit)
        return m_exit;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Polls every 5 ms; the status is stored only once try_wait_process reports an exit, and
        // later calls return the stored value without waiting.
        if (auto status = try_wait_process(m_pid); status && *status) {
            m_exit = *status;
            // Let the reader collect the last lines before anyone looks.
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, 2s, [&] { return m_eof; });
            return m_exit;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

pid_t start_background_session() {
    pid_t pid = fork();
    if (pid == 0) {
        // setsid gives the sleep its own session and process group before exec, away from the
        // test's group.
        setsid();
        execlp("sleep", "sleep", "600", nullptr);
        _exit(127);
    }
    // The session file names the child's PID right after fork, so the program under test finds a
    // live process to reconnect to.
    write_file(
        "/tmp/qm_tv_state.json",
        R"({"station_id":"kids two","station_name":"Kids Two","stream_url":"http://127.0.0.1:9/k2.m3u8",)"
        R"("frequency":"Live Stream","pid":)" +
            std::to_string(pid) + R"(,"started_at":1})");
    return pid;
}

bool send_command(const std::string& text, std::chrono::milliseconds timeout,
                  const std::string& fifo) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // With O_NONBLOCK, opening a FIFO for writing fails while no reader has it open, so the
        // loop retries every 10 ms until the program opens it or the deadline passes; a short
        // write counts as failure.
        int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            close(fd);
            return ok;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

} // namespace vavu::test
