#include "ota/PackageEntryPath.h"

#include <vector>

namespace vavu {

namespace {

constexpr std::string_view k_package_prefix = "va-vu";

// Splits at "/" and drops empty and "." components, as a path walk would.
std::vector<std::string_view> path_components(std::string_view name) {
    std::vector<std::string_view> parts;
    while (!name.empty()) {
        size_t slash = name.find('/');
        std::string_view part = name.substr(0, slash);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        if (slash == std::string_view::npos)
            break;
        name.remove_prefix(slash + 1);
    }
    return parts;
}

// Resolves ".." lexically; empty optional when it climbs above the root.
std::optional<std::vector<std::string_view>>
resolve_parents(const std::vector<std::string_view>& parts) {
    std::vector<std::string_view> resolved;
    for (auto part : parts) {
        if (part != "..") {
            resolved.push_back(part);
            continue;
        }
        if (resolved.empty())
            return std::nullopt;
        resolved.pop_back();
    }
    return resolved;
}

std::string join(const std::vector<std::string_view>& parts, size_t first) {
    std::string path;
    for (size_t i = first; i < parts.size(); ++i) {
        if (!path.empty())
            path += '/';
        path += parts[i];
    }
    return path;
}

} // namespace

std::optional<std::string> package_relative_path(std::string_view entry_name) {
    if (entry_name.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (entry_name.empty() || entry_name.front() == '/')
        return std::nullopt;
    auto parts = path_components(entry_name);
    // The prefix is judged on the name as stored, before any ".." is folded
    // away, so "x/../va-vu/y" keeps its "va-vu" folder; a leading "." is a
    // component of its own, so "./va-vu/x" does not start with the prefix.
    bool leading_dot = entry_name == "." || entry_name.starts_with("./");
    size_t first = !leading_dot && !parts.empty() && parts.front() == k_package_prefix ? 1 : 0;
    auto resolved =
        resolve_parents(std::vector<std::string_view>(parts.begin() + first, parts.end()));
    if (!resolved || resolved->empty())
        return std::nullopt;
    return join(*resolved, 0);
}

bool is_directory_entry(std::string_view entry_name) {
    return !entry_name.empty() && (entry_name.back() == '/' || entry_name.back() == '\\');
}

bool is_executable_target(std::string_view target_path) {
    // The program itself too: on a card formatted with permission bits a
    // new va-vu written 0666 would install "successfully" and never start.
    return target_path.find("/bin/") != std::string_view::npos || target_path.ends_with(".sh") ||
           target_path.ends_with("/va-vu");
}

} // namespace vavu
