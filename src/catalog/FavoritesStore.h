#pragma once

#include "catalog/FavoritesSet.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vavu {

// A favourites file holds channel identifiers, a few kilobytes for a whole
// catalog; anything larger at that path is not read.
inline constexpr size_t k_max_favorites_file_bytes = 4 << 20;

// Where the favourites file lives. Loading tests for the file itself, saving
// for the application folder; on the device both resolve to the SD card, on a
// desktop both to the working directory.
struct FavoritesLocation {
    std::string load_probe_file = "/mnt/SDCARD/Apps/va-vu/favorites.json";
    std::string app_dir = "/mnt/SDCARD/Apps/va-vu";
    std::string fallback_file = "./favorites.json";
};

// Reads the favourites file: a JSON array of strings, nothing else. A missing
// or invalid file gives an empty set, silently; so does anything but a
// regular file of at most k_max_favorites_file_bytes (a FIFO at the path does
// not stall start-up).
FavoritesSet load_favorites(const FavoritesLocation& location = {});

// "[]" or "[", one indented string per line, "]" (no final line break), in the
// set's iteration order.
std::string format_favorites(const FavoritesSet& favorites);

// Replaces the favourites file in one crash-safe step: a power loss leaves the
// old file or the new one. A favourites file that is a symbolic link keeps
// being one: its target is what gets replaced. In a folder that takes no new
// file, a writable favourites file is rewritten in place. Write errors are
// ignored.
void save_favorites(const FavoritesSet& favorites, const FavoritesLocation& location = {});

// Adds or removes `id`, logs "[Favorites] Added {id} to favorites" or
// "[Favorites] Removed {id} from favorites", then saves.
void toggle_favorite(FavoritesSet& favorites, std::string_view id,
                     const FavoritesLocation& location = {});

} // namespace vavu
