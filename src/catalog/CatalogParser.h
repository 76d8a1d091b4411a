#pragma once

#include "base/Result.h"
#include "catalog/ChannelCatalog.h"

#include <string_view>

namespace vavu {

// Parses a complete catalog text (object or positional form, unknown keys
// skipped). All or nothing: the error text carries " at line L column C".
// Used by the catalog loader and the channel sync, so both accept the same
// files.
Result<ChannelCatalog> parse_catalog(std::string_view text);

} // namespace vavu
