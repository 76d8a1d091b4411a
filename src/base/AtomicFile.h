#pragma once

#include "base/Result.h"

#include <string>
#include <string_view>

namespace vavu {

// Replaces `path` with `bytes` so that a crash or power loss leaves either the
// old file or the new one, never a truncated mix: the bytes go to a temporary
// file in the same directory, are flushed to disk, and the temporary is
// renamed over the target. The result has the permission bits an in-place
// create-or-truncate would have left: the old file's, or 0666 less the umask
// for a new file.
Result<void> write_file_atomically(const std::string& path, std::string_view bytes);

} // namespace vavu
