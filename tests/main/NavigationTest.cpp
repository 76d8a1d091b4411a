/*
 * Checks the stateless navigate function against a table of guide moves, together with the two
 * clamp helpers. Each NavigationCase gives a start position, an action, the view length and the
 * category count. It also gives the position navigate must return, and a label streamed on
 * failure.
 */
#include "main/Navigation.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

struct NavigationCase {
    const char* what;
    GuidePosition from;
    Action action;
    // Zero means an empty view, in which Left and Right leave the position as it was.
    size_t view_length;
    size_t category_count;
    GuidePosition expected;
};

class NavigationTable : public testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationTable, MovesAsTheGuideDoes) {
    auto const& c = GetParam();
    EXPECT_EQ(navigate(c.from, c.action, c.view_length, c.category_count), c.expected) << c.what;
}

// Left and Right jump four rows and clamp: from 8 in a view of 10, Right gives min(12, 9) = 9;
// from 2, Left gives 0. Category moves wrap and reset the row to 0: Prev from 0 with 8 categories
// gives 7.
INSTANTIATE_TEST_SUITE_P(
    Guide, NavigationTable,
    testing::Values(
        NavigationCase{"up at the top stays", {0, 0}, Action::Up, 10, 8, {0, 0}},
        NavigationCase{"up moves one", {0, 5}, Action::Up, 10, 8, {0, 4}},
        NavigationCase{"down at the last stays", {0, 9}, Action::Down, 10, 8, {0, 9}},
        NavigationCase{"down moves one", {0, 3}, Action::Down, 10, 8, {0, 4}},
        NavigationCase{"right stops at the last", {0, 8}, Action::Right, 10, 8, {0, 9}},
        NavigationCase{"right jumps four", {0, 2}, Action::Right, 10, 8, {0, 6}},
        NavigationCase{"left below four goes to 0", {0, 2}, Action::Left, 10, 8, {0, 0}},
        NavigationCase{"left jumps four", {0, 7}, Action::Left, 10, 8, {0, 3}},
        NavigationCase{"empty view ignores left", {0, 3}, Action::Left, 0, 8, {0, 3}},
        NavigationCase{"empty view ignores right", {0, 3}, Action::Right, 0, 8, {0, 3}},
        NavigationCase{
            "prev wraps to the last category", {0, 5}, Action::PrevCategory, 10, 8, {7, 0}},
        NavigationCase{
            "next wraps to the first category", {7, 5}, Action::NextCategory, 10, 8, {0, 0}},
        NavigationCase{"no categories, nothing", {0, 5}, Action::NextCategory, 10, 0, {0, 5}},
        NavigationCase{"other actions change nothing", {2, 5}, Action::Confirm, 10, 8, {2, 5}}));

TEST(Clamping, OutOfRangeIndicesComeBack) {
    // An out-of-range category comes back to 0, not to the last category.
    EXPECT_EQ(clamp_category(9, 8), 0u);
    EXPECT_EQ(clamp_category(7, 8), 7u);
    EXPECT_EQ(clamp_category(0, 0), 0u);
    // An out-of-range row goes to the last index, 4 for a view of 5.
    EXPECT_EQ(clamp_selection(12, 5), 4u);
    EXPECT_EQ(clamp_selection(12, 0), 12u); // an empty view leaves it alone
}

} // namespace
} // namespace vavu
