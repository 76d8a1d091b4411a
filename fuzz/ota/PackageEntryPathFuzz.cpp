// libFuzzer target for package entry names: whatever the name, the path an
// entry is written to must stay inside the install directory.

#include "ota/PackageEntryPath.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

// Only plain components: never empty, ".", ".." or holding a NUL.
void require_enclosed(std::string_view path) {
    require(!path.empty() && path.front() != '/' && path.back() != '/');
    require(path.find('\0') == std::string_view::npos);
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        require(!part.empty() && part != "." && part != "..");
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view name(reinterpret_cast<const char*>(data), size);
    auto relative = vavu::package_relative_path(name);
    if (!relative)
        return 0;
    require_enclosed(*relative);
    // A clean path maps onto itself unless it still starts with the prefix
    // folder (which a ".." before it kept: "x/../va-vu" gives "va-vu").
    if (!relative->starts_with("va-vu/") && *relative != "va-vu")
        require(vavu::package_relative_path(*relative) == relative);
    (void)vavu::is_directory_entry(name);
    (void)vavu::is_executable_target(*relative);
    return 0;
}
