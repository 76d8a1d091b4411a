/*
 * Decides at start-up whether the device is a Brick and whether simulator mode is forced. It reads
 * the model file and environment variables, and accepts a variable only when it is set and valid
 * UTF-8.
 */
#include "main/DeviceModel.h"

#include "base/Text.h"
#include "base/TextFile.h"

#include <cstdlib>

namespace vavu {

namespace {

std::optional<std::string> utf8_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !is_valid_utf8(value))
        return std::nullopt;
    return std::string(value);
}

} // namespace

bool decide_is_brick(const std::optional<std::string>& file_content,
                     const std::optional<std::string>& env_device) {
    // A readable model file decides alone, and TRIMUI_DEVICE is consulted only without one. E.g. a
    // file holding "  TrimUI Brick" and a newline trims and lower-cases to "trimui brick", giving
    // true.
    if (file_content)
        return unicode_lowercase(trim_unicode_whitespace(*file_content)).find("brick") !=
               std::string::npos;
    if (env_device)
        return unicode_lowercase(*env_device).find("brick") != std::string::npos;
    return false;
}

bool detect_is_brick(const std::string& model_file) {
    auto content = read_text_file(model_file);
    return decide_is_brick(content ? std::optional<std::string>(*content) : std::nullopt,
                           utf8_env("TRIMUI_DEVICE"));
}

bool simulator_forced_by(const std::optional<std::string>& value) {
    if (!value)
        return false;
    // There is no trimming: "TRUE" forces the simulator, " true" does not.
    return *value == "1" || unicode_lowercase(*value) == "true";
}

bool simulator_forced_by_environment() {
    return simulator_forced_by(utf8_env("TRIMUI_SIMULATOR"));
}

} // namespace vavu
