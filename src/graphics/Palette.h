#pragma once

#include <cstdint>

namespace vavu::palette {

// The interface's colours, 0xAARRGGBB, always opaque.
inline constexpr std::uint32_t kBackground = 0xFF0F172A;
inline constexpr std::uint32_t kBand = 0xFF1E293B;
inline constexpr std::uint32_t kDivider = 0xFF475569;
inline constexpr std::uint32_t kPanel = 0xFF0B1120;
inline constexpr std::uint32_t kSelected = 0xFF334155;
inline constexpr std::uint32_t kBrandBlue = 0xFF0284C7;
inline constexpr std::uint32_t kCyan = 0xFF06B6D4;
inline constexpr std::uint32_t kAmber = 0xFFF59E0B;
inline constexpr std::uint32_t kGreen = 0xFF10B981;
inline constexpr std::uint32_t kRed = 0xFFEF4444;
inline constexpr std::uint32_t kRose = 0xFFE11D48;
inline constexpr std::uint32_t kGrey = 0xFF94A3B8;
inline constexpr std::uint32_t kWhite = 0xFFFFFFFF;
inline constexpr std::uint32_t kBlack = 0xFF000000;
inline constexpr std::uint32_t kSky = 0xFF38BDF8;
// What the back buffer holds before the first frame is painted.
inline constexpr std::uint32_t kNearBlack = 0xFF0F0F0F;

} // namespace vavu::palette
