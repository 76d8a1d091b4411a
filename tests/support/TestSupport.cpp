/*
 * Shared test helpers: a sandbox check read from the environment, a temporary directory removed on
 * destruction, whole-file reads and writes, polling with a deadline, a /proc-based liveness check,
 * and the paths of the binary and the source tree fixed at build time.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace vavu::test {

bool in_sandbox() {
    const char* flag = std::getenv("VAVU_IN_SANDBOX");
    return flag && std::string(flag) == "1";
}

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern string holds the created path;
    // if it fails, the whole test run aborts.
    auto base = std::filesystem::temp_directory_path() / "vavu-test-XXXXXX";
    std::string pattern = base.string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

// No error is reported: when the path cannot be opened, nothing is written.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

std::string read_file_or_empty(const std::string& path) {
    std::string out;
    read_file(path, out);
    return out;
}

bool file_exists(const std::string& path) {
    struct stat st {};
    // lstat looks at a symlink itself, so a dangling link still counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

int file_mode(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return -1;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type, so a
    // script written by write_script reads back as 0755 (493).
    return static_cast<int>(info.st_mode & 07777);
}

void write_script(const std::string& path, const std::string& body) {
    write_file(path, body);
    chmod(path.c_str(), 0755);
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is always checked at least once, and it is checked again after each 10 ms
    // sleep until the deadline passes.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool process_running(pid_t pid) {
    if (pid <= 0)
        return false;
    std::string stat = read_file_or_empty("/proc/" + std::to_string(pid) + "/stat");
    // The state letter comes right after the last ')' and a space; rfind is used because the
    // command name may itself contain ')'. A missing, unreadable or short stat line counts as not
    // running.
    auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return false;
    return stat[close + 2] != 'Z';
}

std::string binary_path() {
    return VAVU_BINARY_PATH;
}
std::string source_dir() {
    return VAVU_SOURCE_DIR;
}

} // namespace vavu::test
