/*
 * Turns a text line into an Action. parse_command_line cleans and upper-cases the line, then
 * command_action looks it up in a fixed alias table, where several names (such as "W" and "UP")
 * lead to the same action.
 */
#include "input/CommandTable.h"

#include "base/Text.h"

#include <array>
#include <utility>

namespace vavu {

namespace {

// Keys must be upper-case, since lookups compare exactly against normalised text; a name listed
// twice would only ever match its first entry.
constexpr std::array<std::pair<std::string_view, Action>, 32> kCommands = {{
    {"W", Action::Up},
    {"UP", Action::Up},
    {"S", Action::Down},
    {"DOWN", Action::Down},
    {"LEFT", Action::Left},
    {"A_LEFT", Action::Left},
    {"RIGHT", Action::Right},
    {"D_RIGHT", Action::Right},
    {"A", Action::Confirm},
    {"PLAY", Action::Confirm},
    {"CONFIRM", Action::Confirm},
    {"B", Action::Cancel},
    {"STOP", Action::Cancel},
    {"CANCEL", Action::Cancel},
    {"X", Action::OtaUpdate},
    {"OTA", Action::OtaUpdate},
    {"Y", Action::ToggleFavorite},
    {"FAV", Action::ToggleFavorite},
    {"FAVORITE", Action::ToggleFavorite},
    {"L1", Action::PrevCategory},
    {"PREV_CAT", Action::PrevCategory},
    {"R1", Action::NextCategory},
    {"NEXT_CAT", Action::NextCategory},
    {"MINUS", Action::VolumeDown},
    {"VOL_DOWN", Action::VolumeDown},
    {"PLUS", Action::VolumeUp},
    {"VOL_UP", Action::VolumeUp},
    {"START", Action::NowPlayingToggle},
    {"TIMER", Action::MuteToggle},
    {"SELECT", Action::MuteToggle},
    {"MENU", Action::Exit},
    {"EXIT", Action::Exit},
}};

} // namespace

std::optional<Action> command_action(std::string_view upper_command) {
    // A linear scan over the 32 entries; the first exact match wins.
    for (const auto& [name, action] : kCommands)
        if (name == upper_command)
            return action;
    return std::nullopt;
}

std::optional<Command> parse_command_line(std::string_view line) {
    // Strips the carriage return that a CRLF writer leaves, before validation and trimming.
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (!is_valid_utf8(line))
        return std::nullopt;
    std::string upper = unicode_uppercase(trim_unicode_whitespace(line));
    auto action = command_action(upper);
    if (!action)
        return std::nullopt;
    // The normalised text is what the pipe reader logs; for example " vol_up\r" becomes "VOL_UP".
    return Command{std::move(upper), *action};
}

} // namespace vavu
