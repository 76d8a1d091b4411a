#pragma once

#include "PlaylistReader.h"
#include "base/Result.h"
#include "catalog/ChannelCatalog.h"

#include <map>
#include <string>
#include <vector>

namespace vavu {

// The category tabs every published list carries, "all" first.
const std::vector<Category>& standard_categories();

// group-title entries (lower case) that name one of our categories without
// a --map option: iptv-org's category names and our own ids.
const std::map<std::string, std::string>& default_group_map();

struct ImportOptions {
    // Lower-case group-title entry -> category id; consulted before the
    // defaults.
    std::map<std::string, std::string> group_map;
    std::string default_category = "local";
    std::string version = "1";
    std::string updated_at;
};

// One playlist file as read, named for the notes.
struct PlaylistSource {
    std::string name;
    PlaylistReading reading;
};

struct ImportResult {
    ChannelCatalog catalog;
    std::vector<std::string> notes; // "FILE:LINE: message", file by file
    size_t entries = 0;             // usable entries read
};

// Builds a channel list from playlists, in their order:
//  - a category from the first ';'-separated group-title entry the map
//    knows, else the default;
//  - the id is the tvg-id in lower case, or the name made into a slug; a
//    later channel whose id is taken gets "-2", "-3"..., so ids depend only on
//    the entries before it;
//  - an entry whose URL was already seen is merged into the earlier one;
//    entries sharing a tvg-id become one channel whose second URL is the
//    fallback (a channel with one URL repeats it as fallback);
//  - name from the title (else tvg-name, else tvg-id), shortName its first 10
//    characters when longer than 11, frequency "Live Stream", colour from the
//    id's CRC-32 in the accent palette, description from the entry's
//    description attribute (empty without one; tvg-logo has no place in a
//    list).
// The same sources and options give the same list.
ImportResult import_playlists(const std::vector<PlaylistSource>& sources,
                              const ImportOptions& options);

// Whether `id` names one of the standard categories other than "all".
bool is_importable_category(const std::string& id);

} // namespace vavu
