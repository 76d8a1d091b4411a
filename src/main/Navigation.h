#pragma once

#include "input/Action.h"

#include <cstddef>

namespace vavu {

// The guide's list position: category tab and selected channel.
struct GuidePosition {
    size_t category = 0;
    size_t selection = 0;
    bool operator==(const GuidePosition&) const = default;
};

// Applies a navigation action (Up, Down, Left, Right, PrevCategory,
// NextCategory) in the guide, given the current view length and category
// count. Other actions leave the position unchanged. Never wraps the
// selection; categories wrap both ways.
GuidePosition navigate(GuidePosition position, Action action, size_t view_length,
                       size_t category_count);

// Clamps a position the way every iteration does: a category index out of
// range becomes 0; a selection past the end of a non-empty view becomes the
// last entry (an empty view leaves it alone).
size_t clamp_category(size_t category, size_t category_count);
size_t clamp_selection(size_t selection, size_t view_length);

} // namespace vavu
