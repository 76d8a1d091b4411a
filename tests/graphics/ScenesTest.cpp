#include "Scenes.h"

#include "assets/Embedded.h"
#include "catalog/CatalogParser.h"

#include <gtest/gtest.h>
#include <set>

namespace vavu {
namespace {

// Every snapshot screen at both resolutions from the shipped catalog: under
// the sanitizers this walks every layout path over real data, and no two
// screens may come out the same.
TEST(Scenes, EveryScreenRendersAndDiffers) {
    auto catalog = parse_catalog(embedded_channels_json());
    ASSERT_TRUE(catalog.has_value()) << catalog.error();
    for (auto [w, h] : {std::pair{1280u, 720u}, std::pair{1024u, 768u}}) {
        Renderer renderer(w, h);
        std::set<std::vector<std::uint32_t>> seen;
        for (std::string_view name : scene_names()) {
            ASSERT_TRUE(render_scene(renderer, name, *catalog)) << name;
            EXPECT_TRUE(seen.insert(renderer.back_buffer().pixels).second) << name << " " << w;
        }
    }
    Renderer renderer(64, 64);
    EXPECT_FALSE(render_scene(renderer, "no-such-screen", *catalog));
}

} // namespace
} // namespace vavu
