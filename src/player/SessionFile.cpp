/*
 * Thin wrappers over the session file. Reads are capped at kMaxStateFileBytes, writes go through
 * an atomic replace whose result is discarded, and the stored PID passes through signal_target.
 */
#include "player/SessionFile.h"

#include "base/AtomicFile.h"
#include "player/PlayerConfig.h"
#include "player/ProcessTarget.h"

namespace vavu {

Result<PersistedState> read_session_file(const std::string& path) {
    auto text = read_text_file(path, kMaxStateFileBytes);
    if (!text)
        return failure("cannot read " + path);
    return parse_persisted_state(*text);
}

void write_session_file(const std::string& path, const PersistedState& state) {
    (void)write_file_atomically(path, serialize_persisted_state(state));
}

std::optional<pid_t> session_target(const PersistedState& state) {
    return signal_target(state.pid);
}

} // namespace vavu
