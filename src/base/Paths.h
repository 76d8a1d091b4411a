#pragma once

#include <string>

namespace vavu {

// Whether file-system metadata can be read for `path`, whatever kind of
// entry it is. The program's "does it exist" test everywhere.
bool path_exists(const std::string& path);

// Deletes a file if it is there; a tidy-up step that never fails.
void remove_quietly(const std::string& path);

} // namespace vavu
