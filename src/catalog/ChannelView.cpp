/*
 * Builds per-frame pointer lists over a catalog: the tab list, made from its categories plus a
 * favourites tab, and the channels shown under one tab. Both functions clear and refill a vector
 * the caller owns. build_channel_view turns an index into the list that build_category_list
 * produced into a category id and filters on it.
 */
#include "catalog/ChannelView.h"

#include <string_view>

namespace vavu {

const Category& favorites_category() {
    // This is a function-local static, so its address stays valid for the pointers kept in the
    // category list.
    static const Category category{"fav", "Yêu Thích ⭐", "Favorites ⭐"};
    return category;
}

void build_category_list(const ChannelCatalog& catalog, const FavoritesSet& favorites,
                         std::vector<const Category*>& out) {
    out.clear();
    for (const Category& category : catalog.categories)
        out.push_back(&category);
    if (!favorites.empty())
        out.push_back(&favorites_category());
}

namespace {

template <typename Keep>
void collect(const ChannelCatalog& catalog, std::vector<const Channel*>& out, Keep keep) {
    for (const Channel& channel : catalog.channels) {
        if (keep(channel))
            out.push_back(&channel);
    }
}

} // namespace

void build_channel_view(const ChannelCatalog& catalog, std::span<const Category* const> categories,
                        size_t category_index, const FavoritesSet& favorites,
                        std::vector<const Channel*>& out) {
    out.clear();
    // For example, with three categories plus favourites, index 7 falls back to 0, the first
    // catalog category.
    if (category_index >= categories.size())
        category_index = 0;
    const std::string_view selector = categories.empty()
                                          ? std::string_view("all")
                                          : std::string_view(categories[category_index]->id);
    // "all" and "fav" are matched by id before the per-category filter, so a catalog category
    // carrying either id acts as that tab.
    if (selector == "all")
        collect(catalog, out, [](const Channel&) { return true; });
    else if (selector == "fav")
        collect(catalog, out, [&](const Channel& c) { return favorites.contains(c.id); });
    else
        collect(catalog, out, [&](const Channel& c) { return c.category == selector; });
}

} // namespace vavu
