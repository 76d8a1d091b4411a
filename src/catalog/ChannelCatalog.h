#pragma once

#include "catalog/Category.h"
#include "catalog/Channel.h"

#include <string>
#include <vector>

namespace vavu {

// The whole channel catalog; list order is display order and never changes.
struct ChannelCatalog {
    std::string version;
    std::string updated_at;
    std::vector<Category> categories;
    std::vector<Channel> channels;

    bool operator==(const ChannelCatalog&) const = default;
};

} // namespace vavu
