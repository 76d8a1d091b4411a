// Reads length-prefixed inputs (4-byte little-endian length, then the bytes)
// from stdin and prints one outcome line per input in the format of the serde
// reference program next to it, so the two can be compared line by line.
//   catalog-json-driver catalog|state|fav < inputs
#include "catalog/CatalogParser.h"
#include "catalog/JsonMapping.h"
#include "catalog/PersistedState.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
using namespace vavu;
int main(int, char** argv) {
    std::string kind = argv[1];
    std::string buf((std::istreambuf_iterator<char>(std::cin)), {});
    size_t i = 0;
    while (i + 4 <= buf.size()) {
        uint32_t n;
        memcpy(&n, buf.data() + i, 4);
        i += 4;
        std::string_view t(buf.data() + i, n);
        i += n;
        std::string out;
        if (kind == "catalog") {
            auto r = parse_catalog(t);
            out = r ? "OK " + std::to_string(r->channels.size()) + " " +
                          std::to_string(r->categories.size())
                    : "ERR " + r.error();
        } else if (kind == "state") {
            auto r = parse_persisted_state(t);
            out = r ? "OK " + serialize_persisted_state(*r) : "ERR " + r.error();
        } else {
            auto r = json::parse_json<std::vector<std::string>>(t);
            out = r ? "OK " + std::to_string(r->size()) : "ERR " + r.error();
        }
        std::printf("%s\n", out.c_str());
    }
}
