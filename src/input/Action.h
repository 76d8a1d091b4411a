#pragma once

#include "base/Queue.h"

#include <cstdint>
#include <string_view>

namespace vavu {

// Every user input, from any source, reduced to one byte.
enum class Action : std::uint8_t {
    Up,
    Down,
    Left,
    Right,
    Confirm,
    Cancel,
    OtaUpdate,
    ToggleFavorite,
    PrevCategory,
    NextCategory,
    VolumeDown,
    VolumeUp,
    NowPlayingToggle,
    MuteToggle,
    Exit,
};

// The variant name, as printed in log lines ("NowPlayingToggle").
std::string_view action_name(Action action);

using ActionQueue = Queue<Action>;
using ActionSender = ActionQueue::Sender;
using ActionReceiver = ActionQueue::Receiver;

} // namespace vavu
