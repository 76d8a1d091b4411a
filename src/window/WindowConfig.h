#pragma once

#include <cstdint>
#include <string>

namespace vavu {

inline constexpr const char* kWindowTitle = "VA-VU";

// The window shows frames of exactly width × height pixels (the panel size)
// and opens at that size.
struct WindowConfig {
    std::uint32_t width = 1280;
    std::uint32_t height = 720;
    std::string title = kWindowTitle;
};

} // namespace vavu
