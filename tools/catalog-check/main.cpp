// va-vu-catalog check FILE...
// Checks channel lists before they are published: one line per file, exit
// status 1 when any file is not a valid catalog, 2 on a usage error.

#include "CatalogCheck.h"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    if (argc < 3 || std::string_view(argv[1]) != "check") {
        std::fputs("usage: va-vu-catalog check FILE...\n", stderr);
        return 2;
    }
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const auto outcome = vavu::check_catalog_file(argv[i]);
        std::printf("%s\n", outcome.line.c_str());
        if (!outcome.ok)
            status = 1;
    }
    return status;
}
