#pragma once

#include "catalog/ChannelCatalog.h"

#include <string>

namespace vavu {

// The catalog as pretty-printed JSON with every key in record order, two
// spaces of indent and UTF-8 left unescaped, ending in a newline: the layout
// of the shipped channel lists, so a regenerated list diffs line by line.
std::string write_catalog_json(const ChannelCatalog& catalog);

} // namespace vavu
