/*
 * Implements the import verb. It parses the arguments into an ImportRequest, reads each playlist
 * file with read_playlist and passes the readings to import_playlists. The output is either the
 * built catalog from write_catalog_json or, with --entries, a flat JSON list of every entry read.
 * That output goes to standard output or to the -o file, while notes and a one-line summary go to
 * stderr, so standard output carries only JSON.
 */
#include "CatalogWriter.h"
#include "Commands.h"
#include "PlaylistImport.h"
#include "base/AtomicFile.h"
#include "base/Text.h"
#include "base/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string_view>

namespace vavu {
namespace {

struct ImportRequest {
    std::vector<std::string> playlists;
    std::string output; // empty: standard output
    bool entries = false;
    ImportOptions options;
};

// An argument that does not start with '-' is a playlist path, kept in order. --entries is the
// only option without a value; every other option consumes the next argument. A repeated option
// overwrites the earlier value, except --map, which adds one mapping per use.
Result<ImportRequest> parse_arguments(std::span<char*> arguments) {
    ImportRequest request;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!argument.starts_with("-")) {
            request.playlists.emplace_back(argument);
            continue;
        }
        if (argument == "--entries") {
            request.entries = true;
            continue;
        }
        if (i + 1 >= arguments.size())
            return failure(std::string(argument) + " needs a value");
        const std::string value = arguments[++i];
        if (argument == "-o" || argument == "--output") {
            request.output = value;
        } else if (argument == "--map") {
            // Splits at the last '=', so a group containing '=' still maps: "--map
            // Music=Video=music" gives the group "music=video" and the category "music".
            const auto equals = value.rfind('=');
            if (equals == std::string::npos || !is_importable_category(value.substr(equals + 1)))
                return failure("--map wants GROUP=CATEGORY with one of our categories, got \"" +
                               value + "\"");
            // The key is lowercased because category_of looks up lowercased group-title parts.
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
    // Checked after the loop, so options may come before or after the paths.
    if (request.playlists.empty())
        return failure("import needs at least one PLAYLIST");
    return request;
}

void field(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* key,
           const std::string& value) {
    writer.Key(key);
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

// Every entry read, usable or left out, in file and line order: what a
// script curating its own list needs from the playlists.
std::string entries_json(const std::vector<PlaylistSource>& sources) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("entries");
    writer.StartArray();
    // Each file's usable and left-out entries are merged and sorted by URL line. A URL line yields
    // at most one entry, so the order within a file is fully determined even though the sort is
    // not stable.
    for (const auto& source : sources) {
        std::vector<const PlaylistEntry*> entries;
        for (const auto& entry : source.reading.entries)
            entries.push_back(&entry);
        for (const auto& entry : source.reading.left_out)
            entries.push_back(&entry);
        std::ranges::sort(entries, {}, &PlaylistEntry::line);
        for (const PlaylistEntry* entry : entries) {
            writer.StartObject();
            field(writer, "file", source.name);
            writer.Key("line");
            writer.Uint64(entry->line);
            field(writer, "tvgId", entry->tvg_id);
            field(writer, "tvgName", entry->tvg_name);
            field(writer, "tvgLogo", entry->tvg_logo);
            field(writer, "groupTitle", entry->group_title);
            field(writer, "title", entry->title);
            field(writer, "url", entry->url);
            field(writer, "problem", entry->problem);
            writer.EndObject();
        }
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

} // namespace

int run_import(std::span<char*> arguments) {
    auto request = parse_arguments(arguments);
    if (!request)
        return usage_error(request.error());
    std::vector<PlaylistSource> sources;
    for (const auto& path : request->playlists) {
        // The first unreadable file stops the command with status 2, before anything is imported
        // or written.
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
    // With --entries the import still runs, but only for its notes and entry count; the catalog it
    // builds is not written.
    const std::string json =
        request->entries ? entries_json(sources) : write_catalog_json(result.catalog);
    if (request->output.empty()) {
        std::fwrite(json.data(), 1, json.size(), stdout);
    } else if (auto written = write_file_atomically(request->output, json); !written) {
        std::fprintf(stderr, "%s: %s\n", request->output.c_str(), written.error().c_str());
        return 2;
    }
    // result.entries counts only usable entries, not left-out ones, even though the --entries
    // output lists both.
    if (request->entries)
        std::fprintf(stderr, "import: %zu usable entries in %zu playlists, %zu notes\n",
                     result.entries, sources.size(), result.notes.size());
    else
        std::fprintf(stderr, "import: %zu channels from %zu entries in %zu playlists, %zu notes\n",
                     result.catalog.channels.size(), result.entries, sources.size(),
                     result.notes.size());
    return 0;
}

} // namespace vavu
