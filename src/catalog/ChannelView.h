#pragma once

#include "catalog/Category.h"
#include "catalog/ChannelCatalog.h"
#include "catalog/FavoritesSet.h"

#include <cstddef>
#include <span>
#include <vector>

namespace vavu {

// The favourites pseudo-category, appended to the category list while the
// favourites set is not empty. Never written to any file.
const Category& favorites_category();

// Rebuilds the per-frame category list into `out` (cleared first): the
// catalog's categories in file order, then the favourites category when
// `favorites` is not empty. Holds pointers into `catalog`, which must outlive
// the use of `out` within the frame; reusing `out` keeps steady-state frames
// free of allocation.
void build_category_list(const ChannelCatalog& catalog, const FavoritesSet& favorites,
                         std::vector<const Category*>& out);

// Rebuilds the channel view of the category at `category_index` (0 when out of
// range; "all" when there are no categories) into `out`, in catalog order.
void build_channel_view(const ChannelCatalog& catalog, std::span<const Category* const> categories,
                        size_t category_index, const FavoritesSet& favorites,
                        std::vector<const Channel*>& out);

} // namespace vavu
