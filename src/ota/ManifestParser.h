#pragma once

#include "base/Result.h"
#include "ota/OtaManifest.h"

#include <string_view>

namespace vavu {

// Reads an update manifest: a JSON object with the texts `id`, `version`,
// `downloadUrl` (required) and `channelsUrl`, `summary`, `sha256`, `signature`
// (optional, empty when absent), or the array of those seven values in that
// order (first three required). Unknown keys are ignored; a repeated key, a non-text value (null
// included) or trailing non-whitespace is an error with line and column.
Result<OtaManifest> parse_manifest(std::string_view text);

} // namespace vavu
