// How the prober reads a fetched body: which playlists it follows and where.

#include "HlsPlaylist.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

using Kind = HlsLook::Kind;

// A media playlist's next step is its first segment line. A master's next step is the first line
// after a stream-info tag, so a URI inside a tag attribute, such as the audio one, is skipped.
// Spaces and CR around the line are trimmed. After an optional BOM and blank lines, the header
// must come first and match its case exactly. An empty next_uri means there is nothing to follow.
TEST(HlsPlaylist, FindsTheNextStep) {
    const struct {
        const char* what;
        const char* body;
        Kind kind;
        const char* next;
    } cases[] = {
        {"media", "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6,\nseg1.ts\nseg2.ts\n", Kind::Media,
         "seg1.ts"},
        {"master: first variant, not the first URI-looking line",
         "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,URI=\"a.m3u8\"\n#EXT-X-STREAM-INF:BANDWIDTH=1\n"
         "  low/index.m3u8  \r\n#EXT-X-STREAM-INF:BANDWIDTH=2\nhigh/index.m3u8\n",
         Kind::Master, "low/index.m3u8"},
        {"BOM, CRLF and blank lines",
         "\xEF\xBB\xBF\r\n#EXTM3U\r\n\r\n#EXTINF:4,\r\nhttp://x/s.ts\r\n", Kind::Media,
         "http://x/s.ts"},
        {"no segments", "#EXTM3U\n#EXT-X-ENDLIST\n", Kind::Media, ""},
        {"master without variants", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n", Kind::Master, ""},
        {"HTML", "<!DOCTYPE html><html>#EXTM3U</html>", Kind::NotHls, ""},
        {"lower-case header", "#extm3u\nseg.ts\n", Kind::NotHls, ""},
        {"nothing", "", Kind::NotHls, ""},
    };
    for (const auto& c : cases) {
        const HlsLook look = look_at_playlist(c.body);
        EXPECT_EQ(look.kind, c.kind) << c.what;
        EXPECT_EQ(look.next_uri, c.next) << c.what;
    }
}

} // namespace
} // namespace vavu
