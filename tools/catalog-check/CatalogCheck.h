#pragma once

#include <string>

namespace vavu {

struct CatalogCheckOutcome {
    bool ok;
    // "FILE: OK, N channels in M categories" or "FILE: <error text>".
    std::string line;
};

// Reads `path` the way the catalog loader does (whole file, UTF-8 text) and
// parses it as a catalog.
CatalogCheckOutcome check_catalog_file(const std::string& path);

} // namespace vavu
