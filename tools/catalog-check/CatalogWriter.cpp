/*
 * Serializes a ChannelCatalog to JSON with rapidjson's pretty writer. write_catalog_json opens the
 * top-level object, writes the version fields, then writes the categories and channels arrays,
 * with one helper per element. Every string value goes through field. The order of the calls fixes
 * the key order, so the same catalog always gives the same bytes.
 */
#include "CatalogWriter.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace vavu {
namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Passes the length explicitly, so the whole value is written even if it contains a NUL byte.
void field(Writer& writer, const char* key, const std::string& value) {
    writer.Key(key);
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

void write_category(Writer& writer, const Category& category) {
    writer.StartObject();
    field(writer, "id", category.id);
    field(writer, "name", category.name);
    field(writer, "nameEn", category.name_en);
    writer.EndObject();
}

// These calls set the key order of every channel object, so reordering them changes the line
// layout of every regenerated list.
void write_channel(Writer& writer, const Channel& channel) {
    writer.StartObject();
    field(writer, "id", channel.id);
    field(writer, "name", channel.name);
    field(writer, "shortName", channel.short_name);
    field(writer, "frequency", channel.frequency);
    field(writer, "category", channel.category);
    field(writer, "color", channel.color);
    field(writer, "streamUrl", channel.stream_url);
    field(writer, "fallbackUrl", channel.fallback_url);
    field(writer, "description", channel.description);
    writer.EndObject();
}

} // namespace

std::string write_catalog_json(const ChannelCatalog& catalog) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.SetIndent(' ', 2);
    writer.StartObject();
    field(writer, "version", catalog.version);
    field(writer, "updatedAt", catalog.updated_at);
    writer.Key("categories");
    writer.StartArray();
    for (const auto& category : catalog.categories)
        write_category(writer, category);
    writer.EndArray();
    writer.Key("channels");
    writer.StartArray();
    for (const auto& channel : catalog.channels)
        write_channel(writer, channel);
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

} // namespace vavu
