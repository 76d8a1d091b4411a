// va-vu-snapshot OUT_DIR [CATALOG.json]
// Renders every named screen at 1280×720 and 1024×768 into
// OUT_DIR/<screen>-<W>x<H>.png.
#include "FixtureCatalog.h"
#include "PngWriter.h"
#include "Scenes.h"

#include <cstdio>
#include <string>

namespace {

int render_all(const std::string& out_dir, const vavu::ChannelCatalog& catalog) {
    struct Size {
        std::uint32_t w, h;
    };
    for (const Size size : {Size{1280, 720}, Size{1024, 768}}) {
        vavu::Renderer renderer(size.w, size.h);
        for (std::string_view name : vavu::scene_names()) {
            vavu::render_scene(renderer, name, catalog);
            const std::string path = out_dir + "/" + std::string(name) + "-" +
                                     std::to_string(size.w) + "x" + std::to_string(size.h) + ".png";
            if (auto written = vavu::write_png(path, renderer.back_buffer()); !written) {
                std::fprintf(stderr, "va-vu-snapshot: %s\n", written.error().c_str());
                return 1;
            }
            std::printf("%s\n", path.c_str());
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: va-vu-snapshot OUT_DIR [CATALOG.json]\n");
        return 2;
    }
    return render_all(argv[1], vavu::fixture_catalog());
}
