#pragma once

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>

namespace vavu::test {

// True inside tests/support/sandbox.sh's private namespaces (root only).
bool in_sandbox();

// Skips the current test unless it runs inside the sandbox.
#define VAVU_REQUIRE_SANDBOX()                                                                     \
    do {                                                                                           \
        if (!::vavu::test::in_sandbox())                                                           \
            GTEST_SKIP() << "needs the root sandbox (private /tmp, /mnt and PID namespace)";       \
    } while (0)

// A fresh directory, removed with everything in it on destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

void write_file(const std::string& path, const std::string& bytes);
// Empty optional-like: returns false when the file cannot be read.
bool read_file(const std::string& path, std::string& out);
std::string read_file_or_empty(const std::string& path);
bool file_exists(const std::string& path);
// Permission bits of a file, or -1.
int file_mode(const std::string& path);
// Writes an executable script (mode 0755).
void write_script(const std::string& path, const std::string& body);

// Polls `condition` every 10 ms until it holds or `timeout` passes.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Whether `pid` is a running process of this PID namespace. Zombies do not
// count: killed orphans are re-parented to the sandbox's first process (the
// test itself) and linger unreaped, still answering kill(pid, 0).
bool process_running(pid_t pid);

std::string binary_path(); // the va-vu executable under test
std::string source_dir();  // the project's source tree

} // namespace vavu::test
