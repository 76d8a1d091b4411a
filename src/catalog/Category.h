#pragma once

#include <string>

namespace vavu {

// One category tab. "all" and "fav" are recognised by id.
struct Category {
    std::string id;
    std::string name;
    std::string name_en;

    bool operator==(const Category&) const = default;
};

} // namespace vavu
