// Per-frame category list and channel views, built without copying records.

#include "catalog/ChannelView.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vavu {
namespace {

// Builds a minimal channel whose name comes from its id, e.g. id "v1" gets name "N v1". Only id
// and category affect the views.
Channel channel(std::string id, std::string category) {
    Channel c;
    c.id = std::move(id);
    c.name = "N " + c.id;
    c.category = std::move(category);
    return c;
}

// Six channels over three categories. "dup" appears twice under different categories, "V" uses the
// upper-case "VTV", which matches no category id, and "x" points at a category that does not
// exist.
ChannelCatalog sample_catalog() {
    ChannelCatalog catalog;
    catalog.categories = {{"all", "Tất Cả", "All"}, {"vtv", "VTV", ""}, {"news", "Tin", ""}};
    catalog.channels = {channel("v1", "vtv"), channel("n1", "news"),  channel("dup", "vtv"),
                        channel("V", "VTV"),  channel("dup", "news"), channel("x", "unknown")};
    return catalog;
}

// Calls the two builders in the order the view needs: the category list first, because the channel
// view picks its category from that list by index. Returns the ids of the picked channels in view
// order.
std::vector<std::string> view_ids(const ChannelCatalog& catalog, const FavoritesSet& favorites,
                                  size_t index) {
    std::vector<const Category*> categories;
    std::vector<const Channel*> view;
    build_category_list(catalog, favorites, categories);
    build_channel_view(catalog, categories, index, favorites, view);
    std::vector<std::string> ids;
    for (const Channel* c : view)
        ids.push_back(c->id);
    return ids;
}

TEST(ChannelView, CategoryListAppendsFavoritesOnlyWhenNotEmpty) {
    const auto catalog = sample_catalog();
    FavoritesSet favorites;
    // The list starts with a stray null, so the sizes below show that building replaces the
    // contents instead of appending to them.
    std::vector<const Category*> list{nullptr};
    build_category_list(catalog, favorites, list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], &catalog.categories[0]);
    // Any non-empty favourites set adds the favourites entry, even when none of its ids matches a
    // channel.
    favorites.insert("gone");
    build_category_list(catalog, favorites, list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(*list[3], (Category{"fav", "Yêu Thích ⭐", "Favorites ⭐"}));
    // The favourites entry is one shared object, so its address equals the one
    // favorites_category() returns.
    EXPECT_EQ(list[3], &favorites_category());
}

TEST(ChannelView, SelectorsPickChannelsInCatalogOrder) {
    const auto catalog = sample_catalog();
    FavoritesSet favorites;
    favorites.insert("x");
    favorites.insert("dup");
    favorites.insert("missing");
    struct Case {
        size_t index;
        std::vector<std::string> ids;
    };
    // Favourites are present, so the list has four entries and index 3 is the favourites view.
    // That view keeps every matching record, including both "dup" entries, and "missing" adds
    // nothing.
    const std::vector<Case> cases{
        {0, {"v1", "n1", "dup", "V", "dup", "x"}}, // "all"
        {1, {"v1", "dup"}},                        // byte-exact: "VTV" is not "vtv"
        {2, {"n1", "dup"}},
        {3, {"dup", "dup", "x"}},                  // favourites, both duplicates, catalog order
        {4, {"v1", "n1", "dup", "V", "dup", "x"}}, // out of range: category 0
        {9, {"v1", "n1", "dup", "V", "dup", "x"}},
    };
    for (const auto& [index, ids] : cases)
        EXPECT_EQ(view_ids(catalog, favorites, index), ids) << index;
}

// The catalog's own "fav" and "all" entries act as selectors by their ids, whatever their names.
// Index 1 therefore lists favourites and index 2 lists all six channels, while "news" at index 0
// matches by category.
TEST(ChannelView, SelectorsAreRecognisedByIdOnly) {
    auto catalog = sample_catalog();
    catalog.categories = {{"news", "Tin", ""}, {"fav", "Mine", ""}, {"all", "Everything", ""}};
    FavoritesSet favorites;
    favorites.insert("n1");
    EXPECT_EQ(view_ids(catalog, favorites, 0), (std::vector<std::string>{"n1", "dup"}));
    EXPECT_EQ(view_ids(catalog, favorites, 1), (std::vector<std::string>{"n1"}));
    EXPECT_EQ(view_ids(catalog, favorites, 2).size(), 6u);
}

TEST(ChannelView, EmptyCatalogGivesAnEmptyAllView) {
    const ChannelCatalog empty;
    FavoritesSet favorites;
    EXPECT_TRUE(view_ids(empty, favorites, 0).empty());
    favorites.insert("a");
    std::vector<const Category*> list;
    build_category_list(empty, favorites, list);
    // Only the favourites entry is listed. The view at index 0 is still empty because there is no
    // channel to match.
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(view_ids(empty, favorites, 0).empty());
}

TEST(ChannelView, FavoritesThatNoLongerExistGiveAnEmptyView) {
    const auto catalog = sample_catalog();
    FavoritesSet favorites;
    favorites.insert("gone");
    EXPECT_TRUE(view_ids(catalog, favorites, 3).empty());
}

TEST(ChannelView, RebuildingReusesTheBuffers) {
    const auto catalog = sample_catalog();
    FavoritesSet favorites;
    std::vector<const Category*> categories;
    std::vector<const Channel*> view;
    build_category_list(catalog, favorites, categories);
    build_channel_view(catalog, categories, 0, favorites, view);
    // The data pointers recorded after the first build let the second build show it refilled the
    // same storage. A reallocation or a new vector would change them.
    const auto* category_storage = categories.data();
    const auto* view_storage = view.data();
    build_category_list(catalog, favorites, categories);
    build_channel_view(catalog, categories, 0, favorites, view);
    EXPECT_EQ(categories.data(), category_storage);
    EXPECT_EQ(view.data(), view_storage);
}

} // namespace
} // namespace vavu
