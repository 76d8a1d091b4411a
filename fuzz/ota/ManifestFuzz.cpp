// libFuzzer target for the update manifest mapping: failures carry a
// position, and an accepted manifest written back as JSON reads back equal.

#include "catalog/JsonMapping.h"
#include "ota/ManifestParser.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Every check failure aborts, which libFuzzer records as a crash with the input that caused it.
void require(bool condition) {
    if (!condition)
        std::abort();
}

// Writes only the five string fields, each through append_string_literal so quoting and escaping
// are whatever the JSON mapping itself reads back.
std::string to_json(const vavu::OtaManifest& manifest) {
    std::string out = "{";
    auto field = [&out](std::string_view key, const std::string& value) {
        // A size above one means a field follows the opening brace already, so every field but the
        // first gets a leading comma.
        if (out.size() > 1)
            out += ',';
        vavu::json::append_string_literal(out, key);
        out += ':';
        vavu::json::append_string_literal(out, value);
    };
    field("id", manifest.id);
    field("version", manifest.version);
    field("downloadUrl", manifest.download_url);
    field("channelsUrl", manifest.channels_url);
    field("summary", manifest.summary);
    return out + "}";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto manifest = vavu::parse_manifest(text);
    if (!manifest) {
        require(manifest.error().find(" at line ") != std::string::npos);
        return 0;
    }
    // The rewritten text must parse and compare equal to the first result; a failed parse or any
    // difference aborts.
    auto again = vavu::parse_manifest(to_json(*manifest));
    require(again && *again == *manifest);
    return 0;
}
