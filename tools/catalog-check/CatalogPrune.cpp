/*
 * Drops channels from a catalog's JSON text and promotes others, leaving every other byte as it
 * was. A rapidjson SAX pass with SpanFinder records byte ranges for the channels list, each
 * channel, and each channel's streamUrl and fallbackUrl strings. prune_catalog_text then rebuilds
 * the text from those ranges. The catalog and each channel may be an object with named keys or an
 * array read by position.
 */
#include "CatalogPrune.h"

#include <optional>
#include <rapidjson/reader.h>

namespace vavu {
namespace {

struct Span {
    size_t begin = 0;
    size_t end = 0;
};

struct ChannelSpans {
    Span whole;
    std::optional<Span> stream_url;
    std::optional<Span> fallback_url;
};

// Where each channel and its two URL values sit in the text. Depth 1 is the
// catalog record, 2 the channels list, 3 a channel record.
class SpanFinder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, SpanFinder> {
  public:
    // Offsets come from stream.Tell(), so `text` must hold the same bytes the stream reads for
    // those offsets to index it.
    SpanFinder(std::string_view text, rapidjson::StringStream& stream)
        : m_text(text), m_stream(stream) {}

    bool StartObject() { return open(false); }
    bool StartArray() { return open(true); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }
    // At depth 3 the URL keys map onto 6 and 7, the slot numbers a positional channel uses, so
    // String treats both channel shapes alike.
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view key(text, length);
        if (m_depth == 1)
            m_next_is_channels = key == "channels";
        if (m_depth == 3)
            m_url_key = key == "streamUrl" ? 6 : key == "fallbackUrl" ? 7 : -1;
        return true;
    }
    bool String(const char*, rapidjson::SizeType, bool) {
        if (m_depth == 3 && m_in_channels) {
            // In an array channel the position decides: the element at index 6 is taken as the
            // stream URL. In an object channel the preceding key decides.
            const int field = m_positional_channel ? m_element_index : m_url_key;
            // The reader calls back before it moves the stream past a string,
            // so the stream stands on the opening quote.
            const size_t begin = m_stream.Tell();
            const Span span{begin, string_end(begin)};
            if (field == 6)
                channels.back().stream_url = span;
            if (field == 7)
                channels.back().fallback_url = span;
        }
        return value();
    }
    bool Default() { return value(); }

    std::vector<ChannelSpans> channels;
    Span list; // from '[' to ']' inclusive

  private:
    // One past the closing quote of the well-formed string starting at `begin`.
    size_t string_end(size_t begin) const {
        // Steps over the character after each backslash, so an escaped quote does not end the
        // scan.
        size_t at = begin + 1;
        while (m_text[at] != '"')
            at += m_text[at] == '\\' ? 2 : 1;
        return at + 1;
    }

    bool open(bool array) {
        // The reader has already taken the opening bracket, so one step back is its offset.
        const size_t at = m_stream.Tell() - 1;
        // The list is either the value of a "channels" key in an object catalog or the element at
        // index 3 of an array catalog.
        if (m_depth == 1 &&
            (m_next_is_channels || (m_catalog_positional && m_element_index == 3))) {
            m_in_channels = true;
            list.begin = at;
        }
        if (m_depth == 2 && m_in_channels) {
            channels.push_back({{at, 0}, {}, {}});
            m_positional_channel = array;
        }
        if (m_depth == 0)
            m_catalog_positional = array;
        ++m_depth;
        // The parent's element count is saved here and restored by close(), so counting restarts
        // at 0 inside each container.
        m_indices.push_back(m_element_index);
        m_element_index = 0;
        m_url_key = -1;
        return true;
    }

    bool close() {
        --m_depth;
        m_element_index = m_indices.back();
        m_indices.pop_back();
        // Depth back at 2 means a channel just ended; Tell() is one past its closing bracket, so
        // whole is half-open.
        if (m_depth == 2 && m_in_channels)
            channels.back().whole.end = m_stream.Tell();
        if (m_depth == 1 && m_in_channels) {
            list.end = m_stream.Tell();
            m_in_channels = false;
            m_next_is_channels = false;
        }
        // The closed container counts as one value of its parent.
        return value();
    }

    bool value() {
        ++m_element_index;
        m_url_key = -1;
        // Without this reset, a "channels" key with a scalar value would make a later container
        // pass for the list.
        if (m_depth == 1)
            m_next_is_channels = false;
        return true;
    }

    std::string_view m_text;
    rapidjson::StringStream& m_stream;
    int m_depth = 0;
    bool m_catalog_positional = false;
    bool m_positional_channel = false;
    bool m_next_is_channels = false;
    bool m_in_channels = false;
    int m_url_key = -1;
    int m_element_index = 0;
    std::vector<int> m_indices;
};

std::string pruned_channel(std::string_view text, const ChannelSpans& spans, ChannelFate fate) {
    const std::string_view whole =
        text.substr(spans.whole.begin, spans.whole.end - spans.whole.begin);
    // Any fate other than Promote copies the channel byte for byte.
    if (fate != ChannelFate::Promote)
        return std::string(whole);
    const Span stream = *spans.stream_url;
    const Span fallback = *spans.fallback_url;
    // The fallbackUrl string replaces the streamUrl string, and the fallback stays too:
    // {"streamUrl":"a","fallbackUrl":"b"} becomes {"streamUrl":"b","fallbackUrl":"b"}.
    std::string out(text.substr(spans.whole.begin, stream.begin - spans.whole.begin));
    out += text.substr(fallback.begin, fallback.end - fallback.begin);
    out += text.substr(stream.end, spans.whole.end - stream.end);
    return out;
}

} // namespace

Result<std::string> prune_catalog_text(std::string_view text,
                                       const std::vector<ChannelFate>& fates) {
    const std::string copy(text); // the reader wants a terminated buffer
    rapidjson::StringStream stream(copy.c_str());
    SpanFinder finder(text, stream);
    rapidjson::Reader reader;
    if (!reader.Parse(stream, finder))
        return failure("the list is not valid JSON");
    // Fates pair with channels by position, so the counts must match.
    if (finder.channels.size() != fates.size())
        return failure("the list has " + std::to_string(finder.channels.size()) +
                       " channels, expected " + std::to_string(fates.size()));
    for (size_t i = 0; i < fates.size(); ++i) {
        const auto& spans = finder.channels[i];
        if (fates[i] == ChannelFate::Promote && (!spans.stream_url || !spans.fallback_url))
            return failure("channel " + std::to_string(i + 1) + " has no fallbackUrl to promote");
    }
    const auto& channels = finder.channels;
    std::string out(text.substr(0, finder.list.begin + 1));
    bool first = true;
    for (size_t i = 0; i < channels.size(); ++i) {
        if (fates[i] == ChannelFate::Drop)
            continue;
        // The first kept channel takes the list's leading space; the others
        // the separator that stood before them.
        const size_t gap_begin = first ? finder.list.begin + 1 : channels[i - 1].whole.end;
        // For [A, B, C] with B dropped, A takes the empty gap after '[' and C takes the ", " that
        // followed B, giving [A, C].
        const size_t gap_end = first ? channels[0].whole.begin : channels[i].whole.begin;
        out += text.substr(gap_begin, gap_end - gap_begin);
        out += pruned_channel(text, channels[i], fates[i]);
        first = false;
    }
    // The space between the original last channel and ']' is kept only if some channel remains;
    // with all channels dropped the list becomes [].
    if (!first && !channels.empty())
        out +=
            text.substr(channels.back().whole.end, finder.list.end - 1 - channels.back().whole.end);
    out += text.substr(finder.list.end - 1);
    return out;
}

} // namespace vavu
