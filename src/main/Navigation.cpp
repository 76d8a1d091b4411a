/*
 * Moves the guide position for navigation actions and clamps it to the current list sizes.
 * navigate sends category actions to move_category and every other action to move_selection.
 */
#include "main/Navigation.h"

#include <algorithm>

namespace vavu {

namespace {

GuidePosition move_selection(GuidePosition p, Action action, size_t length) {
    if (length == 0)
        return p;
    switch (action) {
    case Action::Up:
        if (p.selection > 0)
            --p.selection;
        break;
    case Action::Down:
        if (p.selection + 1 < length)
            ++p.selection;
        break;
    case Action::Left:
        // Left and Right jump four entries and stop at the ends: with 10 entries, 7 moves Right to
        // 9 and 2 moves Left to 0.
        p.selection = p.selection < 4 ? 0 : p.selection - 4;
        break;
    case Action::Right:
        if (length > 0)
            p.selection = std::min(p.selection + 4, length - 1);
        break;
    default:
        break;
    }
    return p;
}

GuidePosition move_category(GuidePosition p, Action action, size_t count) {
    if (count == 0)
        return p;
    // A new category starts at its first channel. With 5 categories, PrevCategory from 0 gives 4
    // and NextCategory from 4 gives 0.
    p.selection = 0;
    if (action == Action::PrevCategory)
        p.category = p.category == 0 ? count - 1 : p.category - 1;
    else
        p.category = (p.category + 1) % count;
    return p;
}

} // namespace

GuidePosition navigate(GuidePosition position, Action action, size_t view_length,
                       size_t category_count) {
    if (action == Action::PrevCategory || action == Action::NextCategory)
        return move_category(position, action, category_count);
    return move_selection(position, action, view_length);
}

size_t clamp_category(size_t category, size_t category_count) {
    // An out-of-range category resets to the first tab, not the last: 7 with 3 categories gives 0.
    return category < category_count ? category : 0;
}

size_t clamp_selection(size_t selection, size_t view_length) {
    if (view_length > 0 && selection >= view_length)
        return view_length - 1;
    return selection;
}

} // namespace vavu
