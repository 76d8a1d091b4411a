/*
 * Loads, formats and saves the favourite channel ids as a JSON array of strings, and toggles one
 * id. Loading returns an empty set on any read or parse failure. Toggling first changes the set in
 * memory, then rewrites the whole file from it, so the file is saved after every toggle.
 */
#include "catalog/FavoritesStore.h"

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "base/Paths.h"
#include "catalog/CatalogLoader.h"
#include "catalog/JsonMapping.h"

#include <vector>

namespace vavu {

FavoritesSet load_favorites(const FavoritesLocation& location) {
    const std::string& path =
        path_exists(location.load_probe_file) ? location.load_probe_file : location.fallback_file;
    FavoritesSet favorites;
    const auto text = read_text_file(path, k_max_favorites_file_bytes);
    if (!text)
        return favorites;
    auto ids = json::parse_json<std::vector<std::string>>(*text);
    if (!ids)
        return favorites;
    // An id that appears twice in the file is kept once, because insert ignores ids already
    // present.
    for (auto& id : *ids)
        favorites.insert(std::move(id));
    return favorites;
}

std::string format_favorites(const FavoritesSet& favorites) {
    if (favorites.empty())
        return "[]";
    std::string text = "[";
    // The first entry gets no comma; later ones do. {"a","b"} gives "[\n  \"a\",\n  \"b\"\n]".
    const char* separator = "\n  ";
    for (const auto& id : favorites) {
        text += separator;
        json::append_string_literal(text, id);
        separator = ",\n  ";
    }
    return text + "\n]";
}

void save_favorites(const FavoritesSet& favorites, const FavoritesLocation& location) {
    const std::string& path =
        path_exists(location.app_dir) ? location.load_probe_file : location.fallback_file;
    // A failed save keeps the old file intact; the set in memory is unchanged.
    (void)save_user_file(path, format_favorites(favorites));
}

void toggle_favorite(FavoritesSet& favorites, std::string_view id,
                     const FavoritesLocation& location) {
    // A successful erase means the id was there, so toggling the same id twice leaves the set as
    // it was.
    if (favorites.erase(id)) {
        log_line("[Favorites] Removed " + std::string(id) + " from favorites");
    } else {
        favorites.insert(std::string(id));
        log_line("[Favorites] Added " + std::string(id) + " to favorites");
    }
    // Runs in both branches, and whatever the outcome of the write, the set keeps its change.
    save_favorites(favorites, location);
}

} // namespace vavu
