/*
 * Starts child processes through posix_spawnp with stdin on /dev/null and SIGPIPE back at its
 * default, optionally discarding output or putting the child in a new process group, after first
 * checking on PATH that the program can be executed. Children are reaped with waitpid, blocking or
 * not, and the raw wait status is decoded into ExitStatus. run_captured connects stdout and stderr
 * to pipes, polls both until they close or stdout passes its limit, and only then waits for the
 * child. Each spawn builds its own SpawnSetup, which owns the file actions and attributes until
 * the call returns.
 */
#include "base/Process.h"

#include "base/SystemError.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vavu {

namespace {

// Maps a signal number to its macro name for ExitStatus::to_string; any number not listed gives
// nullptr, and the text then shows only the number.
const char* signal_abbrev(int sig) {
    switch (sig) {
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    case SIGQUIT:
        return "SIGQUIT";
    case SIGILL:
        return "SIGILL";
    case SIGTRAP:
        return "SIGTRAP";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGKILL:
        return "SIGKILL";
    case SIGUSR1:
        return "SIGUSR1";
    case SIGSEGV:
        return "SIGSEGV";
    case SIGUSR2:
        return "SIGUSR2";
    case SIGPIPE:
        return "SIGPIPE";
    case SIGALRM:
        return "SIGALRM";
    case SIGTERM:
        return "SIGTERM";
    case SIGCHLD:
        return "SIGCHLD";
    case SIGCONT:
        return "SIGCONT";
    case SIGSTOP:
        return "SIGSTOP";
    case SIGTSTP:
        return "SIGTSTP";
    case SIGTTIN:
        return "SIGTTIN";
    case SIGTTOU:
        return "SIGTTOU";
    case SIGURG:
        return "SIGURG";
    case SIGXCPU:
        return "SIGXCPU";
    case SIGXFSZ:
        return "SIGXFSZ";
    case SIGVTALRM:
        return "SIGVTALRM";
    case SIGPROF:
        return "SIGPROF";
    case SIGWINCH:
        return "SIGWINCH";
    case SIGIO:
        return "SIGIO";
    case SIGSYS:
        return "SIGSYS";
    default:
        return nullptr;
    }
}

// The pointers borrow the strings' buffers, so `argv` must outlive the returned array and the
// spawn that uses it; the trailing nullptr ends the list as exec requires.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (auto const& arg : argv)
        out.push_back(const_cast<char*>(arg.c_str()));
    out.push_back(nullptr);
    return out;
}

// Copying is deleted because a copy would run both destroy calls a second time on the same
// objects.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
        // The program ignores SIGPIPE for itself; children such as the
        // engine's ffmpeg | aplay pipeline rely on the default.
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        // setflags replaces the whole flag word, so spawn_process reads it back and ORs in its own
        // flag to keep this one.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Why `program` cannot be started, found on the search path as posix_spawnp
// would, or 0 when it can. posix_spawn reports a failed exec only where the
// child shares the parent's memory until it execs; under user-mode emulation
// (and on C libraries without that) a missing program would look started.
int unstartable_reason(const std::string& program) {
    // A name with a slash is checked as given and not searched, as posix_spawnp treats it.
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? 0 : errno;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/bin:/usr/bin";
    // ENOENT is reported unless some candidate existed but was not executable, in which case
    // EACCES is reported instead.
    int reason = ENOENT;
    while (true) {
        const size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        // An empty entry stands for the current directory: with PATH ":/usr/bin", "./prog" is
        // tried and then "/usr/bin/prog".
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return 0;
        if (errno == EACCES)
            reason = EACCES;
        if (colon == std::string_view::npos)
            return reason;
        dirs.remove_prefix(colon + 1);
    }
}

// posix_spawnp returns its error number directly rather than through errno, hence
// os_error_text(rc).
Result<pid_t> spawn_with(const std::vector<std::string>& argv, SpawnSetup& setup) {
    if (argv.empty())
        return failure("empty argument list");
    if (int reason = unstartable_reason(argv[0]); reason != 0)
        return failure(os_error_text(reason));
    auto args = c_argv(argv);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ);
    if (rc != 0)
        return failure(os_error_text(rc));
    return pid;
}

// One read from `fd` into `sink`, keeping at most `limit` bytes in it.
// Returns false once the sink would pass its limit; `open` turns false at
// the end of the stream or on an error.
bool drain_into(int fd, std::string& sink, size_t limit, bool& open) {
    char buffer[8192];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        auto got = static_cast<size_t>(n);
        // The sink never exceeds `limit`, so the subtraction cannot wrap: with limit 10, 7 bytes
        // held and 5 read, 3 are appended and false is returned.
        if (got > limit - sink.size()) {
            sink.append(buffer, limit - sink.size());
            return false;
        }
        sink.append(buffer, got);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        open = false;
    }
    return true;
}

void drain_pipes(pid_t child, int out_fd, int err_fd, CaptureLimits limits, CapturedRun& run) {
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        // poll ignores an entry with a negative descriptor, so a closed stream stops being watched
        // while the other is still drained.
        pollfd fds[2] = {{out_open ? out_fd : -1, POLLIN, 0}, {err_open ? err_fd : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            // Any other poll failure just ends the reading; the caller still closes the pipes and
            // reaps the child.
            break;
        }
        if (fds[0].revents && !drain_into(out_fd, run.out, limits.max_out, out_open)) {
            // Whatever else it prints is of no use: stop it and the reading.
            kill(child, SIGKILL);
            run.out_over_limit = true;
            // Swapping with an empty string releases the buffer, including the room reserved up
            // front.
            std::string().swap(run.out);
            return;
        }
        // Past its limit, stderr is still read so the child never blocks, and dropped.
        if (fds[1].revents)
            (void)drain_into(err_fd, run.err, limits.max_err, err_open);
    }
}

} // namespace

// Exited gives "exit status: N"; signaled gives "signal: N", then the name when known and "(core
// dumped)" when set.
std::string ExitStatus::to_string() const {
    if (kind == Kind::Exited)
        return "exit status: " + std::to_string(value);
    std::string text = "signal: " + std::to_string(value);
    if (auto* name = signal_abbrev(value))
        text += std::string(" (") + name + ")";
    if (core_dumped)
        text += " (core dumped)";
    return text;
}

ExitStatus ExitStatus::from_wait_status(int status) {
    if (WIFSIGNALED(status))
        return {Kind::Signaled, WTERMSIG(status), WCOREDUMP(status) != 0};
    // Without WUNTRACED no stopped status reaches here, so anything not signaled is read as a
    // normal exit.
    return {Kind::Exited, WEXITSTATUS(status), false};
}

Result<pid_t> spawn_process(const std::vector<std::string>& argv, SpawnOptions options) {
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    if (options.output == ChildOutput::Discard) {
        posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
        // Stdout is opened on /dev/null first, then duplicated onto 2, so both streams land in the
        // null device.
        posix_spawn_file_actions_adddup2(&setup.actions, 1, 2);
    }
    if (options.group == ProcessGroup::New) {
        short flags = 0;
        posix_spawnattr_getflags(&setup.attr, &flags);
        // A process group of 0 makes the child's own pid its group id.
        posix_spawnattr_setflags(&setup.attr, static_cast<short>(flags | POSIX_SPAWN_SETPGROUP));
        posix_spawnattr_setpgroup(&setup.attr, 0);
    }
    return spawn_with(argv, setup);
}

Result<std::optional<ExitStatus>> try_wait_process(pid_t pid) {
    int status = 0;
    // With WNOHANG a result of 0 means the child is still running and was not reaped.
    pid_t rc = waitpid(pid, &status, WNOHANG);
    if (rc < 0)
        return failure(os_error_text(errno));
    if (rc == 0)
        return std::optional<ExitStatus>{};
    return std::optional<ExitStatus>{ExitStatus::from_wait_status(status)};
}

Result<ExitStatus> wait_process(pid_t pid) {
    int status = 0;
    // Retried on EINTR so a signal arriving during the wait does not lose the reap.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return failure(os_error_text(errno));
    }
    return ExitStatus::from_wait_status(status);
}

Result<ExitStatus> run_quiet(const std::vector<std::string>& argv) {
    auto pid = spawn_process(argv, {ProcessGroup::Inherit, ChildOutput::Discard});
    if (!pid)
        return failure(pid.error());
    return wait_process(*pid);
}

Result<CapturedRun> run_captured(const std::vector<std::string>& argv, CaptureLimits limits) {
    int out_pipe[2], err_pipe[2];
    // O_CLOEXEC closes these originals in the child at exec, leaving only the dup2 copies on 1 and
    // 2.
    if (pipe2(out_pipe, O_CLOEXEC) != 0)
        return failure(os_error_text(errno));
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        int error = errno;
        close(out_pipe[0]);
        close(out_pipe[1]);
        return failure(os_error_text(error));
    }
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&setup.actions, err_pipe[1], 2);
    auto pid = spawn_with(argv, setup);
    // The parent must drop its write ends at once; while it holds them the read ends never see
    // end-of-file and draining would never finish.
    close(out_pipe[1]);
    close(err_pipe[1]);
    CapturedRun run;
    // A limited capture takes its whole room at once: pages not yet written
    // cost no memory, and the copies of a growing buffer would briefly
    // double what it holds.
    if (limits.max_out != CaptureLimits{}.max_out)
        run.out.reserve(limits.max_out);
    // When the spawn failed the pipes are still closed before the error is returned.
    if (pid)
        drain_pipes(*pid, out_pipe[0], err_pipe[0], limits, run);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (!pid)
        return failure(pid.error());
    // Waiting follows even a SIGKILL, so the child is always reaped; its status then reads as
    // signal 9.
    auto status = wait_process(*pid);
    if (!status)
        return failure(status.error());
    run.status = *status;
    return run;
}

} // namespace vavu
