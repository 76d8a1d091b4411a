#pragma once

#include <string>

namespace vavu {

// What the player is doing. `text` is the station name for Connecting and
// Playing, the message for Error, and empty for Idle.
struct PlayerStatus {
    enum class Kind { Idle, Connecting, Playing, Error };
    Kind kind = Kind::Idle;
    std::string text;

    static PlayerStatus idle() { return {}; }
    static PlayerStatus connecting(std::string station) {
        return {Kind::Connecting, std::move(station)};
    }
    static PlayerStatus playing(std::string station) { return {Kind::Playing, std::move(station)}; }
    static PlayerStatus error(std::string message) { return {Kind::Error, std::move(message)}; }

    bool is_active() const { return kind == Kind::Connecting || kind == Kind::Playing; }
    bool operator==(const PlayerStatus&) const = default;
};

} // namespace vavu
