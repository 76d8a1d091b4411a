// va-vu-snapshot OUT_DIR [CATALOG.json]
// Renders every named screen at 1280×720 and 1024×768 into
// OUT_DIR/<screen>-<W>x<H>.png.
#include "PngWriter.h"
#include "Scenes.h"
#include "assets/Embedded.h"
#include "catalog/CatalogParser.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Renders each scene at both sizes, using one renderer per size, and writes its back buffer. It
// stops and returns 1 at the first PNG that cannot be written, leaving files already written in
// place.
int render_all(const std::string& out_dir, const vavu::ChannelCatalog& catalog) {
    struct Size {
        std::uint32_t w, h;
    };
    for (const Size size : {Size{1280, 720}, Size{1024, 768}}) {
        vavu::Renderer renderer(size.w, size.h);
        for (std::string_view name : vavu::scene_names()) {
            // The result can go unchecked because every name comes from scene_names, which is the
            // same list prepare_scene accepts.
            vavu::render_scene(renderer, name, catalog);
            // For example, "guide" at the first size becomes OUT_DIR/guide-1280x720.png.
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

// The catalog file given on the command line, or the compiled-in default.
vavu::Result<vavu::ChannelCatalog> load_catalog(int argc, char** argv) {
    // With only OUT_DIR given, the compiled-in JSON is parsed, and a parse error is returned
    // without a file-name prefix.
    if (argc < 3)
        return vavu::parse_catalog(vavu::embedded_channels_json());
    std::ifstream file(argv[2], std::ios::binary);
    if (!file)
        return vavu::failure(std::string("cannot read ") + argv[2]);
    std::ostringstream text;
    text << file.rdbuf();
    // A parse error from a file is prefixed with its path so the message says which catalog
    // failed.
    auto catalog = vavu::parse_catalog(text.str());
    if (!catalog)
        return vavu::failure(std::string(argv[2]) + ": " + catalog.error());
    return catalog;
}

} // namespace

int main(int argc, char** argv) {
    // Exit status 2 means wrong usage, 1 means a catalog or write failure, and 0 means success.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: va-vu-snapshot OUT_DIR [CATALOG.json]\n");
        return 2;
    }
    auto catalog = load_catalog(argc, argv);
    if (!catalog) {
        std::fprintf(stderr, "va-vu-snapshot: %s\n", catalog.error().c_str());
        return 1;
    }
    return render_all(argv[1], *catalog);
}
