/*
 * Turns parsed playlist entries into a ChannelCatalog. import_playlists copies each source's
 * reader notes, then feeds every usable entry to a single Importer. The Importer drops repeated
 * URLs, merges entries that share a tvg-id into one channel with a fallback, and builds new
 * channels through make_channel and the helpers above it. Its URL, tvg-id and id tables persist
 * across all sources, so the result depends on entry order. finish moves the result out and comes
 * last.
 */
#include "PlaylistImport.h"

#include "base/Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <string_view>
#include <unordered_map>
#include <zlib.h>

namespace vavu {
namespace {

constexpr std::string_view frequency = "Live Stream";
constexpr size_t short_name_max = 11;
constexpr size_t short_name_cut = 10;

// Accent colours; a channel's colour is picked from its id by CRC-32, so it
// stays the same when the list around it changes.
constexpr std::array<std::string_view, 22> palette{
    "0284C7", "10B981", "EF4444", "F59E0B", "8B5CF6", "EC4899", "06B6D4", "DC2626",
    "E11D48", "2563EB", "7C3AED", "059669", "D97706", "DB2777", "0891B2", "16A34A",
    "EA580C", "4F46E5", "9333EA", "C026D3", "0D9488", "65A30D"};

// Drops leading and trailing spaces and tabs and turns each inner run into one space: "  Kênh \t 1
// " becomes "Kênh 1".
std::string collapse_spaces(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Keeps the bytes std::isalnum accepts, lowercased, and turns each run of other bytes into a
// single '-', with trailing dashes removed. For example, "VTV 1 HD!" gives "vtv-1-hd". A name with
// nothing alphanumeric gives "channel".
std::string slug(std::string_view name) {
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c))
            out += static_cast<char>(std::tolower(c));
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out.empty() ? "channel" : out;
}

// First `count` characters of valid UTF-8 text, trailing spaces removed.
std::string short_name(const std::string& name) {
    // Counts code points with next_code_point and stops at 12, so a long name is not walked in
    // full.
    size_t pos = 0;
    size_t characters = 0;
    while (pos < name.size() && characters < short_name_max + 1) {
        next_code_point(name, pos);
        ++characters;
    }
    // A name of up to 11 characters stays whole. A longer one is cut to 10 and loses trailing
    // spaces: "News Live 24" (12 characters) becomes "News Live".
    if (characters <= short_name_max)
        return name;
    pos = 0;
    for (size_t i = 0; i < short_name_cut; ++i)
        next_code_point(name, pos);
    std::string cut = name.substr(0, pos);
    while (!cut.empty() && cut.back() == ' ')
        cut.pop_back();
    return cut;
}

std::string accent_colour(const std::string& id) {
    // zlib's CRC-32 of the id bytes, modulo the 22 palette entries, picks the colour, so the
    // colour depends only on the id.
    const auto crc =
        crc32(0L, reinterpret_cast<const Bytef*>(id.data()), static_cast<uInt>(id.size()));
    return std::string(palette[crc % palette.size()]);
}

std::string category_of(const std::string& group_title, const ImportOptions& options) {
    size_t start = 0;
    // Tries each ';'-separated part in order, lowercased with spaces collapsed, first against the
    // --map table and then against the defaults. The first hit wins, so "News;Music" gives "news".
    // The <= bound means an empty title or a trailing ';' yields an empty part.
    while (start <= group_title.size()) {
        const size_t end = std::min(group_title.find(';', start), group_title.size());
        std::string part =
            unicode_lowercase(collapse_spaces(group_title.substr(start, end - start)));
        if (auto it = options.group_map.find(part); it != options.group_map.end())
            return it->second;
        if (auto it = default_group_map().find(part); it != default_group_map().end())
            return it->second;
        start = end + 1;
    }
    return options.default_category;
}

class Importer {
  public:
    explicit Importer(const ImportOptions& options) : m_options(options) {}

    void add(const std::string& source, const PlaylistEntry& entry) {
        const std::string where = source + ":" + std::to_string(entry.line) + ": ";
        // A repeated URL is only noted, even when its first owner was left out as a third tvg-id
        // URL. The owner string names that first entry's file and line.
        if (auto seen = m_url_owner.find(entry.url); seen != m_url_owner.end()) {
            m_result.notes.push_back(where + "same URL as " + seen->second + ", merged");
            return;
        }
        m_url_owner.emplace(entry.url, source + ":" + std::to_string(entry.line));
        const std::string tvg_key = unicode_lowercase(entry.tvg_id);
        if (!tvg_key.empty()) {
            // The map stores an index rather than a reference, because later push_back calls can
            // reallocate the vector. The second entry with a tvg-id fills the fallback, which
            // until then repeats streamUrl. A third entry with the same tvg-id is noted and
            // dropped.
            if (auto it = m_by_tvg_id.find(tvg_key); it != m_by_tvg_id.end()) {
                Channel& channel = m_result.catalog.channels[it->second];
                if (channel.fallback_url == channel.stream_url)
                    channel.fallback_url = entry.url;
                else
                    m_result.notes.push_back(where + "third URL for tvg-id \"" + entry.tvg_id +
                                             "\", left out");
                return;
            }
            m_by_tvg_id.emplace(tvg_key, m_result.catalog.channels.size());
        }
        m_result.catalog.channels.push_back(make_channel(entry));
    }

    ImportResult finish() {
        m_result.catalog.version = m_options.version;
        m_result.catalog.updated_at = m_options.updated_at;
        m_result.catalog.categories = standard_categories();
        // Moves the result out, so this is called once, after every add.
        return std::move(m_result);
    }

    std::vector<std::string>& notes() { return m_result.notes; }

  private:
    Channel make_channel(const PlaylistEntry& entry) {
        Channel channel;
        channel.name = collapse_spaces(entry.title);
        if (channel.name.empty())
            channel.name = collapse_spaces(entry.tvg_name);
        if (channel.name.empty())
            channel.name = entry.tvg_id;
        channel.id =
            unique_id(entry.tvg_id.empty() ? slug(channel.name) : unicode_lowercase(entry.tvg_id));
        if (channel.name.empty())
            channel.name = channel.id;
        channel.short_name = short_name(channel.name);
        channel.frequency = frequency;
        channel.category = category_of(entry.group_title, m_options);
        channel.color = accent_colour(channel.id);
        channel.description = entry.description;
        channel.stream_url = entry.url;
        channel.fallback_url = entry.url;
        return channel;
    }

    // Returns the id if it is unused, otherwise the first free "-N" counting from 2. If the ids
    // "bbc" and "bbc-2" are already taken, the next "bbc" becomes "bbc-3".
    std::string unique_id(std::string id) {
        if (m_ids.insert(id).second)
            return id;
        for (int n = 2;; ++n) {
            std::string candidate = id + "-" + std::to_string(n);
            if (m_ids.insert(candidate).second)
                return candidate;
        }
    }

    const ImportOptions& m_options;
    ImportResult m_result;
    std::unordered_map<std::string, std::string> m_url_owner;
    std::unordered_map<std::string, size_t> m_by_tvg_id;
    std::set<std::string> m_ids;
};

} // namespace

const std::vector<Category>& standard_categories() {
    static const std::vector<Category> categories{
        {"all", "Tất Cả", "All Channels"},
        {"vtv", "VTV Quốc Gia", "VTV National"},
        {"htv", "HTV TP.HCM", "HTV Saigon"},
        {"local", "Đài Địa Phương", "Regional TV"},
        {"music", "Âm Nhạc 24/7", "Music & Live"},
        {"news", "Tin Tức Quốc Tế", "Global News"},
        {"sports", "Thể Thao & Khám Phá", "Sports & Sci"},
        {"kids", "Thiếu Nhi & Hoạt Hình", "Kids & Anime"},
    };
    return categories;
}

const std::map<std::string, std::string>& default_group_map() {
    static const std::map<std::string, std::string> map{
        {"vtv", "vtv"},   {"htv", "htv"},        {"local", "local"},    {"music", "music"},
        {"news", "news"}, {"sports", "sports"},  {"science", "sports"}, {"documentary", "sports"},
        {"kids", "kids"}, {"animation", "kids"},
    };
    return map;
}

bool is_importable_category(const std::string& id) {
    return id != "all" && std::ranges::any_of(standard_categories(),
                                              [&](const Category& c) { return c.id == id; });
}

ImportResult import_playlists(const std::vector<PlaylistSource>& sources,
                              const ImportOptions& options) {
    Importer importer(options);
    size_t entries = 0;
    // Each source's reader notes go in before the notes from importing its entries, which keeps
    // notes grouped file by file. The count includes entries that are later merged.
    for (const auto& source : sources) {
        for (const auto& note : source.reading.notes)
            importer.notes().push_back(source.name + ":" + std::to_string(note.line) + ": " +
                                       note.message);
        for (const auto& entry : source.reading.entries)
            importer.add(source.name, entry);
        entries += source.reading.entries.size();
    }
    ImportResult result = importer.finish();
    result.entries = entries;
    return result;
}

} // namespace vavu
