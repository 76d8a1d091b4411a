#pragma once

#include "assets/Embedded.h"
#include "base/Result.h"
#include "base/TextFile.h"
#include "catalog/ChannelCatalog.h"

#include <string>
#include <string_view>
#include <vector>

namespace vavu {

// Where the catalog is looked for, and the compiled-in fall-back.
struct CatalogSources {
    // Tried in order; the first whose metadata can be read is chosen, whatever
    // it is, and no later one is looked at.
    std::vector<std::string> candidates{
        "/mnt/SDCARD/Apps/va-vu/channels.json",
        "./channels.json",
        "./package/channels.json",
        "../package/channels.json",
    };
    // Chosen (and remembered for the channel sync) when no candidate exists.
    std::string last_resort = "channels.json";
    std::string_view embedded_text = embedded_channels_json();
};

struct LoadedCatalog {
    ChannelCatalog catalog;
    // The chosen path, even when the embedded default was used: the channel
    // sync writes refreshed lists there.
    std::string path;
};

// Chooses the catalog file once, reads and parses it, and falls back to the
// embedded default when that fails (a broken first candidate does not fall
// through to the next one). Logs which one was used. Ends the program with a
// fatal error only when the embedded default does not parse.
LoadedCatalog load_catalog(const CatalogSources& sources = {});

} // namespace vavu
