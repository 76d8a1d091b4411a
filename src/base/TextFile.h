#pragma once

#include "base/Result.h"

#include <string>

namespace vavu {

// Reads a whole file that must be UTF-8 text. Fails with the system's error
// text, or with "stream did not contain valid UTF-8" for other bytes.
Result<std::string> read_text_file(const std::string& path);

} // namespace vavu
