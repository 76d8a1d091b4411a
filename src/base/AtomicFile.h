#pragma once

#include "base/Result.h"

#include <string>
#include <string_view>

namespace vavu {

// Replaces `path` with `bytes` so that a crash or power loss leaves either the
// old file or the new one, never a truncated mix: the bytes go to a new
// temporary file in the same directory (created exclusively under an
// unpredictable name, see TemporaryFile.h), are flushed to disk, and the
// temporary is renamed over the target. A symbolic link at `path` is replaced
// by the new file, never followed, so a link planted in a shared folder
// cannot redirect the write. The result has the permission bits an in-place
// create-or-truncate would have left: the old file's, or 0666 less the umask
// for a new file.
Result<void> write_file_atomically(const std::string& path, std::string_view bytes);

// Saves a file the user keeps and may have arranged by hand (the favourites).
// A symbolic link at `path` is followed to its final target, which is
// replaced as above in its own folder, so the link stays a link and its
// target is what changes. When no temporary file can be created beside the
// target (a read-only folder) but the target itself opens for writing, it is
// rewritten in place instead: not crash safe, but a save that can succeed.
Result<void> save_user_file(const std::string& path, std::string_view bytes);

} // namespace vavu
