#pragma once

namespace vavu {

// The program: start-up sequence, then the main loop, which never returns;
// the process ends through an exit status (0, 10 or 42).
int run_app();

} // namespace vavu
