#pragma once

#include "input/Action.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vavu {

// One record of a Linux input event device on a 64-bit kernel: 16 bytes of
// time stamp (ignored), then type, code and value in native byte order.
struct InputEvent {
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;
};

inline constexpr std::size_t kInputEventSize = 24;
inline constexpr std::uint16_t kEventTypeKey = 1;
inline constexpr std::uint16_t kEventTypeAbsolute = 3;
inline constexpr std::uint16_t kAbsHat0X = 16;
inline constexpr std::uint16_t kAbsHat0Y = 17;

// Decodes the record starting at `record` (kInputEventSize bytes). Reads the
// fields byte-wise so the layout does not depend on the build host's struct
// padding.
InputEvent decode_input_event(const unsigned char* record);

// The action of a key code (KEY_* / BTN_*), if the program uses that key.
std::optional<Action> key_code_action(std::uint16_t code);

} // namespace vavu
