#pragma once

#include <string>

namespace vavu {

// Decides the fall-back screen size: the Brick has a 4:3 panel.
enum class DeviceModel { SmartPro, Brick };

// Whether the environment asked for the Desktop Simulator regardless of
// whether a device exists.
enum class SimulatorRequest { Auto, Forced };

inline constexpr const char* kFramebufferDevicePath = "/dev/fb0";
inline constexpr const char* kPanResetCommand =
    "echo '0,0' > /sys/class/graphics/fb0/pan 2>/dev/null || true";

struct FramebufferConfig {
    DeviceModel model = DeviceModel::SmartPro;
    SimulatorRequest simulator = SimulatorRequest::Auto;
    std::string device_path = kFramebufferDevicePath;
    // Run through `sh -c` by reset_pan.
    std::string pan_reset_command = kPanResetCommand;
};

} // namespace vavu
