#pragma once

#include <string>

namespace vavu {

// One channel of the catalog. Field order is the positional JSON order.
struct Channel {
    std::string id;
    std::string name;
    std::string short_name;
    std::string frequency;
    std::string category;
    std::string color = "E11D48";
    std::string stream_url;
    std::string fallback_url;
    std::string description;

    bool operator==(const Channel&) const = default;
};

} // namespace vavu
