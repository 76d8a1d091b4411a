#pragma once

#include "support/TestSupport.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace vavu::test {

// Processes of this PID namespace other than the caller that are still
// running (zombies left for the caller to reap do not count).
std::vector<pid_t> other_live_processes();

// Contents of /proc/<pid>/comm without its line break; empty when gone.
std::string process_name(pid_t pid);

// Starts `sleep 30` as a bystander whose fate a test checks.
pid_t spawn_bystander();
// True while the bystander runs; reaps it once it has ended.
bool still_running(pid_t pid);

} // namespace vavu::test
