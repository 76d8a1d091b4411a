/*
 * Turns per-URL probe verdicts into per-channel results and renders them as a terminal report or
 * as JSON. channel_results asks a caller-supplied verdict function about each channel's stream and
 * fallback URL. It yields one ChannelResult per catalog channel, in catalog order. channel_fates,
 * probe_report and probe_json all take that vector back, and the ones that also take the catalog
 * index catalog.channels by the result's position, so the two must stay aligned. Category tallies
 * come from a local helper that keeps the catalog's category order.
 */
#include "ProbeReport.h"

#include <algorithm>
#include <cstdio>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace vavu {
namespace {

// printf-style formatting into a fixed 512-byte buffer; snprintf cuts longer output to 511
// characters plus the terminator, so each call suits one report line.
std::string format(const char* pattern, auto... values) {
    char line[512];
    std::snprintf(line, sizeof line, pattern, values...);
    return line;
}

struct Counts {
    std::string category;
    size_t alive = 0;
    size_t dead = 0;
};

// Rows start as the catalog's categories in list order, without "all", so a category with no
// channels still prints 0 and 0. A channel whose category is not listed adds a row at the end the
// first time it is seen. Example: categories all, vtv, htv and one channel in "news" give rows
// vtv, htv, news.
std::vector<Counts> count_by_category(const ChannelCatalog& catalog,
                                      const std::vector<ChannelResult>& results) {
    std::vector<Counts> counts;
    for (const auto& category : catalog.categories) {
        if (category.id != "all")
            counts.push_back({category.id});
    }
    // Position i in results is channel i in the catalog.
    for (size_t i = 0; i < results.size(); ++i) {
        const std::string& id = catalog.channels[i].category;
        auto it = std::ranges::find(counts, id, &Counts::category);
        if (it == counts.end())
            it = counts.insert(counts.end(), {id});
        (results[i].alive ? it->alive : it->dead) += 1;
    }
    return counts;
}

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void text(Writer& writer, const char* key, const std::string& value) {
    writer.Key(key);
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

void write_verdict(Writer& writer, const char* role, const std::string& url,
                   const UrlVerdict& verdict) {
    writer.StartObject();
    text(writer, "role", role);
    text(writer, "url", url);
    text(writer, "outcome", verdict.outcome);
    if (!verdict.detail.empty())
        text(writer, "detail", verdict.detail);
    writer.Key("firstByteMs");
    // Time to first byte is rounded half up to whole milliseconds, so 123.5 becomes 124; any
    // verdict that is not ok writes null instead.
    if (verdict.ok())
        writer.Int64(static_cast<int64_t>(verdict.first_byte_ms + 0.5));
    else
        writer.Null();
    writer.EndObject();
}

} // namespace

std::vector<ChannelResult>
channel_results(const ChannelCatalog& catalog,
                const std::function<UrlVerdict(const std::string&)>& verdict_of) {
    std::vector<ChannelResult> results;
    results.reserve(catalog.channels.size());
    for (const auto& channel : catalog.channels) {
        ChannelResult result;
        // A channel with no streamUrl gets an error verdict without a probe; verdict_of is only
        // called for non-empty URLs.
        result.stream = channel.stream_url.empty() ? UrlVerdict{"error", "no URL", -1}
                                                   : verdict_of(channel.stream_url);
        // A fallback equal to the streamUrl is not probed again, so result.fallback stays empty
        // and the channel's fate rests on the stream alone.
        if (!channel.fallback_url.empty() && channel.fallback_url != channel.stream_url)
            result.fallback = verdict_of(channel.fallback_url);
        result.alive = result.stream.ok() || (result.fallback && result.fallback->ok());
        results.push_back(std::move(result));
    }
    return results;
}

std::vector<ChannelFate> channel_fates(const std::vector<ChannelResult>& results) {
    std::vector<ChannelFate> fates;
    for (const auto& result : results) {
        // Keep wins over Promote: a working streamUrl keeps the channel even if the fallback also
        // works. Promote needs a failed stream and an ok fallback.
        fates.push_back(result.stream.ok()                         ? ChannelFate::Keep
                        : result.fallback && result.fallback->ok() ? ChannelFate::Promote
                                                                   : ChannelFate::Drop);
    }
    return fates;
}

std::string describe_outcome(const UrlVerdict& verdict) {
    std::string out = verdict.outcome;
    // Matches both the playlist and segment forms, so "http-403" becomes "http-403 (likely
    // geo-blocked)" and "segment-451" gets the same note. Any detail follows in its own
    // parentheses.
    if (out.ends_with("-403") || out.ends_with("-451"))
        out += " (likely geo-blocked)";
    if (!verdict.detail.empty())
        out += " (" + verdict.detail + ")";
    return out;
}

std::string probe_report(const std::string& list_name, const ChannelCatalog& catalog,
                         const std::vector<ChannelResult>& results, size_t url_count,
                         double seconds) {
    std::string out = format("%s: %zu channels, %zu URLs probed in %.1f s\n\n", list_name.c_str(),
                             results.size(), url_count, seconds);
    out += format("%-12s %7s %7s\n", "category", "alive", "dead");
    size_t alive = 0;
    for (const auto& counts : count_by_category(catalog, results)) {
        out += format("%-12s %7zu %7zu\n", counts.category.c_str(), counts.alive, counts.dead);
        alive += counts.alive;
    }
    // Each result lands in exactly one category row, so the dead total equals the sum of the dead
    // column.
    out += format("%-12s %7zu %7zu\n", "total", alive, results.size() - alive);
    const size_t promoted = std::ranges::count(channel_fates(results), ChannelFate::Promote);
    if (promoted > 0)
        out += format("\n%zu channels work only through their fallbackUrl\n", promoted);
    // With nothing dead, the report ends after the tally and the fallback note.
    if (alive == results.size())
        return out;
    out += "\ndead channels:\n";
    for (size_t i = 0; i < results.size(); ++i) {
        if (results[i].alive)
            continue;
        const Channel& channel = catalog.channels[i];
        // One line per dead channel: two-space indent, id, name, then the stream outcome and, when
        // a fallback was probed, its outcome after a semicolon.
        out += "  " + channel.id + "  " + channel.name + "  " + describe_outcome(results[i].stream);
        if (results[i].fallback)
            out += "; fallback " + describe_outcome(*results[i].fallback);
        out += "\n";
    }
    return out;
}

std::string probe_json(const ChannelCatalog& catalog, const std::vector<ChannelResult>& results) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.SetIndent(' ', 2);
    writer.StartObject();
    writer.Key("channels");
    writer.StartArray();
    for (size_t i = 0; i < results.size(); ++i) {
        const Channel& channel = catalog.channels[i];
        writer.StartObject();
        text(writer, "id", channel.id);
        text(writer, "name", channel.name);
        text(writer, "category", channel.category);
        writer.Key("alive");
        writer.Bool(results[i].alive);
        writer.Key("urls");
        writer.StartArray();
        write_verdict(writer, "streamUrl", channel.stream_url, results[i].stream);
        // The fallback entry appears only when it was probed, that is, for a non-empty fallbackUrl
        // that differs from the streamUrl.
        if (results[i].fallback)
            write_verdict(writer, "fallbackUrl", channel.fallback_url, *results[i].fallback);
        writer.EndArray();
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    // The trailing newline makes a written file end with one.
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

} // namespace vavu
