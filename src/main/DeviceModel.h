#pragma once

#include <optional>
#include <string>

namespace vavu {

// Compiled-in locations the start-up reads.
inline constexpr const char* kDeviceModelFile = "/etc/trimui_device.txt";

// Whether the device is a TrimUI Brick (1024x768 defaults) rather than a Smart
// Pro (1280x720). `file_content` is the model file's text when it could be
// read; `env_device` is TRIMUI_DEVICE when set and valid UTF-8.
bool decide_is_brick(const std::optional<std::string>& file_content,
                     const std::optional<std::string>& env_device);

// Reads the model file and TRIMUI_DEVICE and applies decide_is_brick.
bool detect_is_brick(const std::string& model_file = kDeviceModelFile);

// Simulator mode is forced by TRIMUI_SIMULATOR set to exactly "1", or to a
// value that lower-cases to exactly "true". `value` is empty when the
// variable is unset or not valid UTF-8.
bool simulator_forced_by(const std::optional<std::string>& value);
bool simulator_forced_by_environment();

} // namespace vavu
