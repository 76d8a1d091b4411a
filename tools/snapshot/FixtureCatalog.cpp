/*
 * Builds a fixed catalog in memory: four categories, the first with id "all", and twenty channels
 * filled in through one helper. Every channel gets the frequency "HD 1080p" and a stream URL on
 * the loopback address derived from its id. The entries vary in form. One has an empty short name,
 * and colours appear bare, with "#" and with "+". One name is much longer than the rest, one holds
 * an emoji, and all but two have no description.
 */
#include "FixtureCatalog.h"

#include <string>

namespace vavu {
namespace {

Channel channel(std::string id, std::string name, std::string short_name, std::string category,
                std::string color, std::string description = "") {
    Channel c;
    c.id = std::move(id);
    c.name = std::move(name);
    c.short_name = std::move(short_name);
    c.frequency = "HD 1080p";
    c.category = std::move(category);
    c.color = std::move(color);
    c.stream_url = "http://127.0.0.1:1/" + c.id + ".m3u8";
    c.description = std::move(description);
    return c;
}

} // namespace

ChannelCatalog fixture_catalog() {
    ChannelCatalog catalog;
    catalog.version = "2026.09.27";
    catalog.categories = {{"all", "Tất Cả", "All Channels"},
                          {"vtv", "VTV Quốc Gia", "VTV National"},
                          {"htv", "HTV TP.HCM", "HTV Saigon"},
                          {"music", "Âm Nhạc 24/7", "Music & Live"}};
    // The channels keep this order in the catalog, grouped by category in the same order as the
    // categories list after "all".
    catalog.channels = {
        channel("vtv1", "VTV1 HD - Thời sự", "VTV1", "vtv", "E11D48",
                "Kênh thời sự, chính luận tổng hợp của Đài Truyền hình Việt Nam"),
        channel("vtv2", "VTV2 HD - Khoa học", "VTV2", "vtv", "0284C7"),
        channel("vtv3", "VTV3 HD - Giải trí", "VTV3", "vtv", "F59E0B",
                "Giải trí tổng hợp, gameshow, phim truyện"),
        channel("vtv4", "VTV4 HD - Đối ngoại", "", "vtv", "+10B981"),
        channel("vtv5", "VTV5 HD - Dân tộc", "VTV5", "vtv", "#06B6D4"),
        channel("vtv6", "VTV6 HD", "VTV6", "vtv", "7C3AED"),
        channel("vtv7", "VTV7 HD - Giáo dục", "VTV7", "vtv", "DB2777"),
        channel("vtv8", "VTV8 HD - Miền Trung", "VTV8", "vtv", "EA580C"),
        channel("vtv9", "VTV9 HD - Nam Bộ", "VTV9", "vtv", "16A34A"),
        channel("htv7",
                "HTV7 HD - Kênh giải trí tổng hợp của Đài Truyền hình Thành phố Hồ Chí Minh",
                "HTV7", "htv", "DC2626"),
        channel("htv9", "HTV9 HD", "HTV9", "htv", "2563EB"),
        channel("htvc", "HTVC Thuần Việt", "HTVC TV", "htv", "9333EA"),
        channel("hanoi1", "Hà Nội 1", "HN1", "htv", "0891B2"),
        channel("vinhlong1", "Vĩnh Long 1", "THVL1", "htv", "B91C1C"),
        channel("danang", "Đà Nẵng", "DRT", "htv", "15803D"),
        channel("mtv", "MTV Live 🎵", "MTV", "music", "000000"),
        channel("vmusic", "V Music 24/7", "VMUSIC", "music", "BE185D"),
        channel("yeah1", "Yeah1 Music", "YEAH1", "music", "CA8A04"),
        channel("nhacviet", "Nhạc Việt Ưng Ý", "NHẠC", "music", "4F46E5"),
        channel("radio", "Đài Tiếng Nói Việt Nam", "VOV", "music", "0F766E"),
    };
    return catalog;
}

} // namespace vavu
