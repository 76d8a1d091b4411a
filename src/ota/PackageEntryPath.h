#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vavu {

// Where a package entry goes, relative to the install directory.
//
// Empty optional when the entry must be skipped: the name holds a NUL byte,
// is absolute, climbs above the archive root at any point ("a/../../x"), or
// leaves nothing once a leading "va-vu" component is removed ("va-vu/",
// "va-vu"). Otherwise a clean relative path made only of normal components
// joined by "/" (no ".", no "..", no empty components), so joining it to the
// install directory can never reach outside it.
std::optional<std::string> package_relative_path(std::string_view entry_name);

// Directory entries are those whose stored name ends with "/" or "\".
bool is_directory_entry(std::string_view entry_name);

// Program files get 0755: anything under a "bin" folder or any ".sh" script.
bool is_executable_target(std::string_view target_path);

} // namespace vavu
