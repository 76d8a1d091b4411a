/*
 * Declares how the JSON keys map onto OtaManifest fields, with the first three required and the
 * rest optional. The order of the `fields` array is also the order for the positional array form,
 * so it must match the order of the struct's fields.
 */
#include "ota/ManifestParser.h"

#include "catalog/JsonMapping.h"

template <> struct vavu::json::RecordTraits<vavu::OtaManifest> {
    static constexpr std::string_view name = "OtaManifest";
    static constexpr std::array fields{
        json::required<&OtaManifest::id>("id"),
        json::required<&OtaManifest::version>("version"),
        json::required<&OtaManifest::download_url>("downloadUrl"),
        json::optional<&OtaManifest::channels_url>("channelsUrl"),
        json::optional<&OtaManifest::summary>("summary"),
        json::optional<&OtaManifest::sha256>("sha256"),
        json::optional<&OtaManifest::signature>("signature"),
    };
};

namespace vavu {

Result<OtaManifest> parse_manifest(std::string_view text) {
    return json::parse_json<OtaManifest>(text);
}

} // namespace vavu
