#pragma once

#include <expected>
#include <string>

namespace vavu {

// Every fallible operation returns a value or an error text; nothing throws
// across module boundaries.
template <typename T> using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> failure(std::string message) {
    return std::unexpected<std::string>(std::move(message));
}

} // namespace vavu
