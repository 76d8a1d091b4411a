#include "CatalogWriter.h"
#include "Commands.h"
#include "PlaylistImport.h"
#include "base/AtomicFile.h"
#include "base/Text.h"
#include "base/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace vavu {
namespace {

struct ImportRequest {
    std::vector<std::string> playlists;
    std::string output; // empty: standard output
    ImportOptions options;
};

Result<ImportRequest> parse_arguments(std::span<char*> arguments) {
    ImportRequest request;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!argument.starts_with("-")) {
            request.playlists.emplace_back(argument);
            continue;
        }
        if (i + 1 >= arguments.size())
            return failure(std::string(argument) + " needs a value");
        const std::string value = arguments[++i];
        if (argument == "-o" || argument == "--output") {
            request.output = value;
        } else if (argument == "--map") {
            const auto equals = value.rfind('=');
            if (equals == std::string::npos || !is_importable_category(value.substr(equals + 1)))
                return failure("--map wants GROUP=CATEGORY with one of our categories, got \"" +
                               value + "\"");
            request.options.group_map[unicode_lowercase(value.substr(0, equals))] =
                value.substr(equals + 1);
        } else if (argument == "--default-category") {
            if (!is_importable_category(value))
                return failure("unknown category \"" + value + "\"");
            request.options.default_category = value;
        } else if (argument == "--version") {
            request.options.version = value;
        } else if (argument == "--updated-at") {
            request.options.updated_at = value;
        } else {
            return failure("unknown option " + std::string(argument));
        }
    }
    if (request.playlists.empty())
        return failure("import needs at least one PLAYLIST");
    return request;
}

} // namespace

int run_import(std::span<char*> arguments) {
    auto request = parse_arguments(arguments);
    if (!request)
        return usage_error(request.error());
    std::vector<PlaylistSource> sources;
    for (const auto& path : request->playlists) {
        auto text = read_text_file(path);
        if (!text) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), text.error().c_str());
            return 2;
        }
        sources.push_back({path, read_playlist(*text)});
    }
    const ImportResult result = import_playlists(sources, request->options);
    for (const auto& note : result.notes)
        std::fprintf(stderr, "%s\n", note.c_str());
    const std::string json = write_catalog_json(result.catalog);
    if (request->output.empty()) {
        std::fwrite(json.data(), 1, json.size(), stdout);
    } else if (auto written = write_file_atomically(request->output, json); !written) {
        std::fprintf(stderr, "%s: %s\n", request->output.c_str(), written.error().c_str());
        return 2;
    }
    std::fprintf(stderr, "import: %zu channels from %zu entries in %zu playlists, %zu notes\n",
                 result.catalog.channels.size(), result.entries, sources.size(),
                 result.notes.size());
    return 0;
}

} // namespace vavu
