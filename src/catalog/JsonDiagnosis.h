#pragma once

// Turns a RapidJSON syntax error into the message and position serde_json
// reports for the same text. Internal to the catalog module.

#include "catalog/JsonText.h"

#include <rapidjson/error/error.h>

namespace vavu::json::detail {

// Where the typed reader stood when RapidJSON stopped.
struct ScanState {
    size_t last_end = 0;               // index right after the last good token
    LastToken last = LastToken::None;  // kind of that token
    bool in_skipped_container = false; // inside an array/object of an unknown key
    bool in_ignored_value = false;     // inside any part of an unknown key's value
    bool full_positional = false;      // a positional record has all its elements
};

ErrorAt diagnose_syntax_error(std::string_view text, rapidjson::ParseErrorCode code, size_t offset,
                              const ScanState& state);

} // namespace vavu::json::detail
