/*
 * Parses extended M3U text line by line. Reader::read strips a byte order mark, numbers each
 * physical line and passes each non-empty trimmed line to take. take starts a pending entry from
 * #EXTINF, amends it from #EXTVLCOPT, #KODIPROP or #EXTGRP, or closes it with a URL line through
 * take_url. At most one entry is pending at a time, and a new #EXTINF or the end of the text
 * discards an unclosed one with a note. A fresh Reader is used for each read, because read moves
 * its result out.
 */
#include "PlaylistReader.h"

#include "base/Text.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace vavu {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Only the text side is lowercased, so the prefix must be passed in lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           unicode_lowercase(text.substr(0, prefix.size())) == prefix;
}

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The next line of `text` from `pos`, which moves past its end (LF, CRLF or
// a lone CR).
std::string_view next_line(std::string_view text, size_t& pos) {
    const size_t start = pos;
    const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    // A CR followed directly by LF is consumed as one ending, so "a\r\nb" yields "a" with pos at
    // 3. A last line without an ending leaves pos at the text size.
    pos = end;
    if (pos < text.size() && text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
        pos += 2;
    else if (pos < text.size())
        ++pos;
    return text.substr(start, end - start);
}

// An #EXTINF line being read, waiting for its URL.
struct PendingEntry {
    size_t line;
    PlaylistEntry entry;
    std::string needs; // why the engine cannot play it, when it cannot
};

// '#EXTINF:-1 tvg-id="a" group-title="b,c",Title': attributes up to the
// first comma outside quotes, the title after it.
PendingEntry parse_extinf(std::string_view line, size_t number) {
    PendingEntry pending{number, {}, {}};
    std::string_view rest = line.substr(std::string_view("#EXTINF:").size());
    size_t pos = 0;
    bool quoted = false;
    size_t comma = std::string_view::npos;
    // Toggling on each '"' keeps commas inside quoted values, such as group-title="b,c", from
    // ending the attributes.
    for (; pos < rest.size(); ++pos) {
        if (rest[pos] == '"')
            quoted = !quoted;
        else if (rest[pos] == ',' && !quoted) {
            comma = pos;
            break;
        }
    }
    const std::string_view head = rest.substr(0, std::min(comma, rest.size()));
    if (comma != std::string_view::npos)
        pending.entry.title = std::string(trim(rest.substr(comma + 1)));
    // key="value" pairs; the duration before them has no '='.
    size_t at = 0;
    // For each '="', walks back over letters, digits, '-' and '_' to find the key. The value runs
    // to the next quote, or to the end of the attributes if the quote is never closed. Unquoted
    // values are not picked up.
    while ((at = head.find("=\"", at)) != std::string_view::npos) {
        size_t key_start = at;
        while (key_start > 0 && (std::isalnum(static_cast<unsigned char>(head[key_start - 1])) ||
                                 head[key_start - 1] == '-' || head[key_start - 1] == '_'))
            --key_start;
        const size_t value_end = head.find('"', at + 2);
        const std::string key = unicode_lowercase(head.substr(key_start, at - key_start));
        const std::string value(head.substr(at + 2, std::min(value_end, head.size()) - (at + 2)));
        at = value_end == std::string_view::npos ? head.size() : value_end + 1;
        // Unknown keys are ignored. An http header attribute marks the entry as needing a header,
        // and take_url later leaves it out with that reason.
        if (key == "tvg-id")
            pending.entry.tvg_id = value;
        else if (key == "tvg-name")
            pending.entry.tvg_name = value;
        else if (key == "tvg-logo")
            pending.entry.tvg_logo = value;
        else if (key == "group-title")
            pending.entry.group_title = value;
        else if (key == "description")
            pending.entry.description = value;
        else if (key == "http-user-agent" || key == "http-referrer" || key == "http-referer")
            pending.needs = "needs request header " + key;
    }
    return pending;
}

// Why a URL line cannot be used, or nothing.
std::optional<std::string> url_problem(std::string_view url) {
    // The reason shows at most 40 characters of what follows the '|'.
    if (const auto bar = url.find('|'); bar != std::string_view::npos)
        return "needs request headers (\"|" + std::string(url.substr(bar + 1, 40)) + "\")";
    const auto colon = url.find(':');
    const auto first_bad =
        url.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-");
    if (colon == std::string_view::npos || colon == 0 || first_bad < colon)
        return "relative URL \"" + std::string(url) + "\" (no scheme)";
    const std::string scheme = unicode_lowercase(url.substr(0, colon));
    if (scheme != "http" && scheme != "https")
        return "unsupported scheme \"" + scheme + "\"";
    if (url.substr(colon, 3) != "://" || url.size() == colon + 3 || url[colon + 3] == '/')
        return "no host in \"" + std::string(url) + "\"";
    return std::nullopt;
}

class Reader {
  public:
    PlaylistReading read(std::string_view text) {
        if (text.starts_with(byte_order_mark))
            text.remove_prefix(byte_order_mark.size());
        size_t pos = 0;
        bool header_seen = false;
        // number advances on blank lines too, so notes point at the real line in the file.
        for (size_t number = 1; pos < text.size(); ++number) {
            const std::string_view line = trim(next_line(text, pos));
            if (line.empty())
                continue;
            // Only the first non-empty line is checked for the header. That line is still passed
            // to take, where an #EXTM3U line matches no branch.
            if (!header_seen) {
                header_seen = true;
                if (!starts_with_nocase(line, "#extm3u"))
                    note(number, "no #EXTM3U header, read as an extended M3U playlist anyway");
            }
            take(line, number);
        }
        if (m_pending)
            note(m_pending->line, "#EXTINF without a URL, left out");
        return std::move(m_reading);
    }

  private:
    void take(std::string_view line, size_t number) {
        if (starts_with_nocase(line, "#extinf:")) {
            if (m_pending)
                note(m_pending->line, "#EXTINF without a URL, left out");
            m_pending = parse_extinf(line, number);
        } else if (starts_with_nocase(line, "#extvlcopt:")) {
            // 11 is the length of "#EXTVLCOPT:". The reason keeps the option name up to its '='. A
            // later option overwrites an earlier reason.
            const std::string option = unicode_lowercase(line.substr(11));
            if (m_pending &&
                (option.starts_with("http-user-agent") || option.starts_with("http-referrer") ||
                 option.starts_with("http-referer")))
                m_pending->needs = "needs request header " + option.substr(0, option.find('='));
        } else if (starts_with_nocase(line, "#kodiprop:")) {
            if (m_pending)
                m_pending->needs = "needs player options (#KODIPROP)";
        } else if (starts_with_nocase(line, "#extgrp:")) {
            // A group-title attribute, when present, takes precedence over #EXTGRP. 8 is the
            // length of "#EXTGRP:".
            if (m_pending && m_pending->entry.group_title.empty())
                m_pending->entry.group_title = std::string(trim(line.substr(8)));
        } else if (!line.starts_with('#')) {
            take_url(line, number);
        }
    }

    void take_url(std::string_view url, size_t number) {
        if (!m_pending) {
            note(number, "URL without #EXTINF, left out");
            return;
        }
        PendingEntry pending = std::move(*m_pending);
        m_pending.reset();
        // A reason from the #EXTINF line or its options takes precedence over the URL's own
        // problem.
        if (auto problem = url_problem(url))
            pending.needs = pending.needs.empty() ? *problem : pending.needs;
        // From here on, the entry's line is the URL line, not the #EXTINF line kept in
        // PendingEntry.
        pending.entry.line = number;
        pending.entry.url = std::string(url);
        if (!pending.needs.empty()) {
            note(number, pending.needs + ", left out");
            pending.entry.problem = std::move(pending.needs);
            m_reading.left_out.push_back(std::move(pending.entry));
            return;
        }
        m_reading.entries.push_back(std::move(pending.entry));
    }

    void note(size_t line, std::string message) {
        m_reading.notes.push_back({line, std::move(message)});
    }

    PlaylistReading m_reading;
    std::optional<PendingEntry> m_pending;
};

} // namespace

PlaylistReading read_playlist(std::string_view text) {
    return Reader().read(text);
}

} // namespace vavu
