#pragma once

#include "base/Result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vavu {

// The background playback session, stored in "/tmp/qm_tv_state.json".
// Field order is the key order of the written form.
struct PersistedState {
    std::string station_id; // station name lower-cased
    std::string station_name;
    std::string stream_url;
    std::string frequency;
    std::uint32_t pid = 0;        // the engine's process (and process group) id
    std::uint64_t started_at = 0; // seconds since the Unix epoch

    bool operator==(const PersistedState&) const = default;
};

// Reads a session file's text: all six keys required, unknown keys skipped,
// negative, fractional or too large numbers rejected.
Result<PersistedState> parse_persisted_state(std::string_view text);

// Compact JSON, keys in field order, no trailing line break.
std::string serialize_persisted_state(const PersistedState& state);

} // namespace vavu
