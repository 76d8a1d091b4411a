#pragma once

#include "base/Result.h"
#include "catalog/PersistedState.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace vavu {

// Reads and parses the background session file. Fails when the file cannot
// be read (only a regular file of at most kMaxStateFileBytes is read) or is
// not a valid session record.
Result<PersistedState> read_session_file(const std::string& path);

// Replaces the session file with the record's compact JSON (crash safe, and
// never through a link planted at the path or beside it); failures are
// ignored (the session then merely cannot be found again after a restart).
void write_session_file(const std::string& path, const PersistedState& state);

// The session's engine PID when it is a process we may signal at all.
std::optional<pid_t> session_target(const PersistedState& state);

} // namespace vavu
