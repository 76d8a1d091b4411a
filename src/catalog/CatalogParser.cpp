/*
 * Describes the JSON shape of Channel, Category and ChannelCatalog for the generic mapper from
 * JsonMapping, and routes catalog parsing through it. Each RecordTraits specialisation gives a
 * record name and an array binding JSON keys to members, each marked required or optional.
 * parse_catalog instantiates parse_json for ChannelCatalog, whose vectors hold the other two
 * records.
 */
#include "catalog/CatalogParser.h"

#include "catalog/JsonMapping.h"

namespace vavu::json {

template <> struct RecordTraits<Channel> {
    static constexpr std::string_view name = "Channel";
    // Listed in Channel's member order, with camelCase JSON keys bound to the snake_case members.
    static constexpr std::array fields{
        required<&Channel::id>("id"),
        required<&Channel::name>("name"),
        optional<&Channel::short_name>("shortName"),
        optional<&Channel::frequency>("frequency"),
        required<&Channel::category>("category"),
        optional<&Channel::color>("color"),
        required<&Channel::stream_url>("streamUrl"),
        optional<&Channel::fallback_url>("fallbackUrl"),
        optional<&Channel::description>("description"),
    };
};

template <> struct RecordTraits<Category> {
    static constexpr std::string_view name = "Category";
    static constexpr std::array fields{
        required<&Category::id>("id"),
        required<&Category::name>("name"),
        optional<&Category::name_en>("nameEn"),
    };
};

template <> struct RecordTraits<ChannelCatalog> {
    static constexpr std::string_view name = "ChannelCatalog";
    static constexpr std::array fields{
        required<&ChannelCatalog::version>("version"),
        optional<&ChannelCatalog::updated_at>("updatedAt"),
        required<&ChannelCatalog::categories>("categories"),
        required<&ChannelCatalog::channels>("channels"),
    };
};

} // namespace vavu::json

namespace vavu {

Result<ChannelCatalog> parse_catalog(std::string_view text) {
    return json::parse_json<ChannelCatalog>(text);
}

} // namespace vavu
