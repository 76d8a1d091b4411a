#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vavu {

// For each entry of the ZIP archive at `archive_path`, in central-directory
// order, whether its stored name holds a NUL byte.
//
// The archive reader hands names out as C strings with any NUL turned into a
// space, so such a name cannot be told apart from an ordinary one there; this
// walks the central directory itself (ZIP64 end records included). Empty
// optional when the directory cannot be walked; the caller then has only the
// reader's names to go by.
std::optional<std::vector<bool>> names_with_nul_byte(const std::string& archive_path);

} // namespace vavu
