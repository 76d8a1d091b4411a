#pragma once

#include "base/Process.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vavu::test {

using namespace std::chrono_literals;

struct ProgramOptions {
    std::vector<std::string> argv;          // defaults to { binary_path() }
    std::string working_directory;          // defaults to the test's cwd
    std::map<std::string, std::string> env; // added to (or replacing) the test's environment
    // A desktop the tests run on must not get windows: a test that wants one
    // names its own display in `env`.
    std::vector<std::string> unset_env = {"TRIMUI_SIMULATOR", "TRIMUI_DEVICE", "DISPLAY",
                                          "WAYLAND_DISPLAY"};
};

// A program run the way a user would run it: its stdout is collected line by
// line, its stdin is a pipe we can type into. The destructor kills it (and its
// process group) if it is still running, so a failed test leaves nothing
// behind.
class RunningProgram {
  public:
    explicit RunningProgram(ProgramOptions options);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return m_pid; }

    // Waits until a line containing `needle` has been printed (searching from
    // the start of the output). Returns false on time-out or exit.
    bool wait_for_line(const std::string& needle, std::chrono::milliseconds timeout = 10s);
    // Number of output lines containing `needle` so far.
    size_t count_lines(const std::string& needle);
    std::vector<std::string> lines();
    std::string output(); // all lines joined with "\n"

    void type(const std::string& text); // writes to the program's stdin
    void close_stdin();

    // Waits for the exit; empty on time-out.
    std::optional<ExitStatus> wait_exit(std::chrono::milliseconds timeout = 10s);

  private:
    void read_output(int fd);
    size_t count_lines_locked(const std::string& needle) const;

    pid_t m_pid = -1;
    int m_stdin = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_eof = false;
    std::optional<ExitStatus> m_exit;
};

// A session left by an earlier run, for the program to reconnect to: an
// engine-like process ("sleep 600") in its own group and the session file
// "/tmp/qm_tv_state.json" naming it with station "Kids Two". Returns its PID
// (our child: reap it once it is killed).
pid_t start_background_session();

// Writes one command line to the program's command pipe ("/tmp/qm_radio_cmd"),
// waiting up to `timeout` for the program to have the pipe open.
bool send_command(const std::string& text, std::chrono::milliseconds timeout = 5s,
                  const std::string& fifo = "/tmp/qm_radio_cmd");

} // namespace vavu::test
