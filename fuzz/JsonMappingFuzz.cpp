// libFuzzer target for the typed JSON mapping: every input is read as a
// catalog, a session record and a favourites list. Besides crashes and
// sanitizer reports it checks that failures carry a position and that what
// the program writes reads back unchanged.

#include "catalog/CatalogParser.h"
#include "catalog/FavoritesStore.h"
#include "catalog/JsonMapping.h"
#include "catalog/PersistedState.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

template <typename T> void require_positioned(const vavu::Result<T>& result) {
    if (!result)
        require(result.error().find(" at line ") != std::string::npos);
}

void check_session(std::string_view text) {
    const auto state = vavu::parse_persisted_state(text);
    require_positioned(state);
    if (state)
        require(vavu::parse_persisted_state(vavu::serialize_persisted_state(*state)) == *state);
}

void check_favorites(std::string_view text) {
    const auto ids = vavu::json::parse_json<std::vector<std::string>>(text);
    require_positioned(ids);
    if (!ids)
        return;
    vavu::FavoritesSet set;
    for (const auto& id : *ids)
        set.insert(id);
    const auto again =
        vavu::json::parse_json<std::vector<std::string>>(vavu::format_favorites(set));
    require(again && again->size() == set.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    require_positioned(vavu::parse_catalog(text));
    check_session(text);
    check_favorites(text);
    return 0;
}
