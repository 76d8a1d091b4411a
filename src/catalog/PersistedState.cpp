/*
 * Maps PersistedState to and from JSON: a field table lets the generic reader require all six
 * keys, and the writer emits the same keys by hand in field order.
 */
#include "catalog/PersistedState.h"

#include "catalog/JsonMapping.h"

namespace vavu::json {

// The keys must match the ones serialize_persisted_state writes, or a saved file would not read
// back.
template <> struct RecordTraits<PersistedState> {
    static constexpr std::string_view name = "PersistedState";
    static constexpr std::array fields{
        required<&PersistedState::station_id>("station_id"),
        required<&PersistedState::station_name>("station_name"),
        required<&PersistedState::stream_url>("stream_url"),
        required<&PersistedState::frequency>("frequency"),
        required<&PersistedState::pid>("pid"),
        required<&PersistedState::started_at>("started_at"),
    };
};

} // namespace vavu::json

namespace vavu {

Result<PersistedState> parse_persisted_state(std::string_view text) {
    return json::parse_json<PersistedState>(text);
}

namespace {
void append_text_field(std::string& out, std::string_view key, std::string_view value) {
    json::append_string_literal(out, key);
    out += ':';
    json::append_string_literal(out, value);
    out += ',';
}
} // namespace

// Each text field ends in a comma, so pid needs no leading comma while started_at brings its own
// and closes the object; numbers are written bare.
std::string serialize_persisted_state(const PersistedState& state) {
    std::string out = "{";
    append_text_field(out, "station_id", state.station_id);
    append_text_field(out, "station_name", state.station_name);
    append_text_field(out, "stream_url", state.stream_url);
    append_text_field(out, "frequency", state.frequency);
    out += "\"pid\":" + std::to_string(state.pid);
    out += ",\"started_at\":" + std::to_string(state.started_at) + "}";
    return out;
}

} // namespace vavu
