#pragma once

#include <chrono>
#include <cstddef>

namespace vavu {

// Compiled-in locations and timings of the input readers. The readers take
// them through their config structs so tests can point elsewhere.
inline constexpr const char* kEventDevicePrefix = "/dev/input/event"; // + 0..9
inline constexpr int kFirstEventDevice = 0;
inline constexpr int kLastEventDevice = 9;
inline constexpr std::chrono::milliseconds kEventIdleSleep{16};

inline constexpr const char* kCommandPipePath = "/tmp/qm_radio_cmd";
inline constexpr std::chrono::milliseconds kCommandPipeBackoff{50};
inline constexpr std::size_t kMaxCommandLineBytes = 64 * 1024;

inline constexpr std::chrono::milliseconds kKeyboardBackoff{50};

// Its presence (not its usability) selects the console's input devices.
inline constexpr const char* kFramebufferProbePath = "/dev/fb0";

} // namespace vavu
