/*
 * Picks one catalog path, reads and parses it, and falls back to the embedded catalog text when
 * either step fails. choose_path takes the first candidate that path_exists accepts, else
 * last_resort. read_catalog joins the file read and the parse into one Result, so load_catalog
 * handles a single failure.
 */
#include "catalog/CatalogLoader.h"

#include "base/Log.h"
#include "base/Paths.h"
#include "catalog/CatalogParser.h"
#include "catalog/JsonText.h"

namespace vavu {

namespace {

std::string choose_path(const CatalogSources& sources) {
    for (const auto& candidate : sources.candidates) {
        if (path_exists(candidate))
            return candidate;
    }
    return sources.last_resort;
}

Result<ChannelCatalog> read_catalog(const std::string& path) {
    // No limit is passed, so the file's size is bounded only by read_text_file's default.
    auto text = read_text_file(path);
    if (!text)
        return failure(text.error());
    return parse_catalog(*text);
}

} // namespace

LoadedCatalog load_catalog(const CatalogSources& sources) {
    std::string path = choose_path(sources);
    if (auto catalog = read_catalog(path)) {
        log_line("[Catalog] Loaded " + std::to_string(catalog->channels.size()) +
                 " channels from " + path);
        return {std::move(*catalog), std::move(path)};
    }
    log_line("[Catalog] File not found or invalid, using built-in default channels");
    auto embedded = parse_catalog(sources.embedded_text);
    if (!embedded)
        fatal("Invalid embedded channels.json: " + embedded.error());
    return {std::move(*embedded), std::move(path)};
}

} // namespace vavu
