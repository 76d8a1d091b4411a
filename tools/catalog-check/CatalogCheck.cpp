/*
 * Reads the file and parses it as a catalog. A failure at either step, or the channel and category
 * counts on success, becomes one line prefixed with the path, and ok says which of the two it is.
 */
#include "CatalogCheck.h"

#include "catalog/CatalogLoader.h"
#include "catalog/CatalogParser.h"

#include <cerrno>
#include <cstring>

namespace vavu {

CatalogCheckOutcome check_catalog_file(const std::string& path) {
    const std::string prefix = path + ": ";
    auto text = read_text_file(path);
    if (!text)
        return {false, prefix + text.error()};
    auto catalog = parse_catalog(*text);
    if (!catalog)
        return {false, prefix + catalog.error()};
    return {true, prefix + "OK, " + std::to_string(catalog->channels.size()) + " channels in " +
                      std::to_string(catalog->categories.size()) + " categories"};
}

} // namespace vavu
