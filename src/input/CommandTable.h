#pragma once

#include "input/Action.h"

#include <optional>
#include <string>
#include <string_view>

namespace vavu {

// A recognised command line: its normalised (trimmed, upper-cased) text and
// its action.
struct Command {
    std::string text;
    Action action;
};

// The action of a normalised command ("VOL_UP"), if it is one.
std::optional<Action> command_action(std::string_view upper_command);

// Normalises one line (its "\n" already removed): drops a trailing "\r",
// rejects invalid UTF-8, trims Unicode white space, upper-cases with the full
// Unicode mapping (so "ﬁ" reads as "FI") and looks the result up.
std::optional<Command> parse_command_line(std::string_view line);

} // namespace vavu
