#pragma once

#include "base/Result.h"

#include <cstddef>
#include <limits>
#include <string>

namespace vavu {

// Reads a whole file that must be UTF-8 text and at most `max_bytes` long.
//
// Only a regular file is read: the path is opened without blocking and
// checked before any byte is read, so a FIFO, a device (/dev/zero) or a
// folder planted at the path fails at once like a missing file instead of
// stalling the caller or filling its memory. Fails with the system's error
// text ("Is a directory (os error 21)" for a folder, "Invalid argument (os
// error 22)" for any other special file, "File too large (os error 27)" past
// the limit), or with "stream did not contain valid UTF-8" for other bytes.
Result<std::string> read_text_file(const std::string& path,
                                   size_t max_bytes = std::numeric_limits<size_t>::max());

} // namespace vavu
