// va-vu-catalog check FILE...
// va-vu-catalog import PLAYLIST... [options]
// va-vu-catalog probe FILE [options]
// The curators' tools for channel lists: prove a list parses, build one from
// IPTV playlists, and find its dead channels before it is published.

#include "CatalogCheck.h"
#include "Commands.h"

#include <cstdio>
#include <string_view>

namespace vavu {

constexpr const char* usage_text =
    "usage: va-vu-catalog check FILE...\n"
    "       va-vu-catalog import PLAYLIST... [-o OUT.json] [--map GROUP=CATEGORY]...\n"
    "                     [--default-category CATEGORY] [--version TEXT] [--updated-at TEXT]\n"
    "                     [--entries]\n"
#ifdef VAVU_CATALOG_PROBE
    "       va-vu-catalog probe FILE [--json OUT] [--prune OUT.json] [--per-host N]\n"
    "                     [--total N] [--connect-timeout SECONDS] [--timeout SECONDS]\n"
    "                     [--ca-file PEM]\n"
#endif
    ;

int usage_error(const std::string& message) {
    if (!message.empty())
        std::fprintf(stderr, "va-vu-catalog: %s\n", message.c_str());
    std::fputs(usage_text, stderr);
    return 2;
}

int run_check(std::span<char*> arguments) {
    if (arguments.empty())
        return usage_error("check needs at least one FILE");
    int status = 0;
    for (const char* path : arguments) {
        const auto outcome = check_catalog_file(path);
        std::printf("%s\n", outcome.line.c_str());
        if (!outcome.ok)
            status = 1;
    }
    return status;
}

} // namespace vavu

int main(int argc, char** argv) {
    if (argc < 2)
        return vavu::usage_error("");
    const std::string_view verb = argv[1];
    const std::span<char*> arguments(argv + 2, argv + argc);
    if (verb == "check")
        return vavu::run_check(arguments);
    if (verb == "import")
        return vavu::run_import(arguments);
#ifdef VAVU_CATALOG_PROBE
    if (verb == "probe")
        return vavu::run_probe(arguments);
#endif
    return vavu::usage_error("unknown command \"" + std::string(verb) + "\"");
}
