/*
 * Lists the other live processes by scanning /proc, reads a process's short name, and starts and
 * polls a `sleep 30` child for tests. Zombies never count as live: the listing goes through
 * process_running, and still_running treats the child as gone once try_wait_process reports an
 * exit, before it probes with signal 0.
 */
#include "PlayerTestSupport.h"

#include "base/Process.h"

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace vavu::test {

std::vector<pid_t> other_live_processes() {
    std::vector<pid_t> pids;
    DIR* dir = opendir("/proc");
    if (!dir)
        return pids;
    while (auto* entry = readdir(dir)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        // Only all-digit directory names are PIDs: strtol leaves `end` on the first non-digit, so
        // entries such as "self" or "." are skipped, as is this process.
        if (*end != '\0' || pid <= 0 || pid == getpid())
            continue;
        if (process_running(static_cast<pid_t>(pid)))
            pids.push_back(static_cast<pid_t>(pid));
    }
    closedir(dir);
    return pids;
}

std::string process_name(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

pid_t spawn_bystander() {
    auto pid = spawn_process({"sleep", "30"});
    if (!pid)
        return -1;
    return *pid;
}

bool still_running(pid_t pid) {
    auto exited = try_wait_process(pid);
    return !(exited && *exited) && ::kill(pid, 0) == 0;
}

} // namespace vavu::test
