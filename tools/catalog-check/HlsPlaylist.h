#pragma once

#include <string>
#include <string_view>

namespace vavu {

// What a fetched body is, as far as the stream engine's first steps go.
struct HlsLook {
    enum class Kind { NotHls, Master, Media };
    Kind kind = Kind::NotHls;
    // Master: the first variant's URI; Media: the first segment's URI, empty
    // when the playlist has none. Both as written (maybe relative).
    std::string next_uri;
};

// A playlist starts with "#EXTM3U" (after an optional byte order mark and
// whitespace). It is a master playlist when it has #EXT-X-STREAM-INF; the
// URI line after the first one is the variant the probe follows.
HlsLook look_at_playlist(std::string_view body);

} // namespace vavu
