#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vavu {

// One channel entry of an extended M3U playlist: the #EXTINF line's
// attributes and title, and the URL line that closes it.
struct PlaylistEntry {
    size_t line = 0; // 1-based line of the URL
    std::string tvg_id;
    std::string tvg_name;
    std::string tvg_logo;
    std::string group_title;
    std::string description; // our own attribute, for lists made by script
    std::string title;
    std::string url;
    std::string problem; // why it was left out, for left-out entries
};

// Something about one line that a curator should know: an entry left out
// and why, or a line read leniently.
struct PlaylistNote {
    size_t line = 0;
    std::string message;
};

struct PlaylistReading {
    std::vector<PlaylistEntry> entries;
    // Entries with a URL that were left out, `problem` saying why; scripts
    // that only want the attributes (a category index, say) still see them.
    std::vector<PlaylistEntry> left_out;
    std::vector<PlaylistNote> notes;
};

// Reads extended M3U text as IPTV sources write it. Accepted: a UTF-8 byte
// order mark, CRLF, LF or CR line ends, a missing #EXTM3U header (noted),
// #EXTGRP as the group when #EXTINF has no group-title, and a description=""
// attribute of our own (players ignore attributes they do not know). Left out with a note:
// entries that need request headers the stream engine cannot send
// (#EXTVLCOPT:http-user-agent / http-referrer, the same #EXTINF attributes,
// "URL|User-Agent=..." suffixes, #KODIPROP options), relative URLs and
// schemes other than http and https, URLs without #EXTINF and #EXTINF without
// URL. Entries come in file order.
PlaylistReading read_playlist(std::string_view text);

} // namespace vavu
