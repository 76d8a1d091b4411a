/*
 * Sorts a fetched body into not HLS, master playlist or media playlist, and picks the URI the
 * probe should fetch next. It scans the lines once and stops at the first usable URI.
 */
#include "HlsPlaylist.h"

#include <algorithm>

namespace vavu {

HlsLook look_at_playlist(std::string_view body) {
    if (body.starts_with("\xEF\xBB\xBF"))
        body.remove_prefix(3);
    const auto start = body.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || !body.substr(start).starts_with("#EXTM3U"))
        return {};
    HlsLook look{HlsLook::Kind::Media, {}};
    bool variant_pending = false;
    size_t pos = start;
    while (pos < body.size()) {
        // A line ends at a CR or an LF. A CRLF pair only produces an empty line, which the blank
        // check skips.
        const size_t end = std::min(body.find_first_of("\r\n", pos), body.size());
        std::string_view line = body.substr(pos, end - pos);
        pos = end + 1;
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            continue;
        line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
        // A URI line that comes before any #EXT-X-STREAM-INF is returned as a media segment,
        // because kind is still Media at that point.
        if (line.starts_with("#EXT-X-STREAM-INF")) {
            look.kind = HlsLook::Kind::Master;
            variant_pending = true;
        } else if (!line.starts_with('#') &&
                   (variant_pending || look.kind == HlsLook::Kind::Media)) {
            look.next_uri = std::string(line);
            return look;
        }
    }
    return look;
}

} // namespace vavu
