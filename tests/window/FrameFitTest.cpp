#include "window/FrameFit.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

struct FitCase {
    int output_width, output_height, frame_width, frame_height;
    FrameFit expected;
};

TEST(FrameFit, KeepsTheAspectCentresAndSharpensOnlyWholeScales) {
    const FitCase cases[] = {
        // The window at panel size shows every pixel as it is.
        {1280, 720, 1280, 720, {0, 0, 1280, 720, true}},
        {2560, 1440, 1280, 720, {0, 0, 2560, 1440, true}},
        // Too wide: bars left and right; the scale is still exactly 1.
        {1300, 720, 1280, 720, {10, 0, 1280, 720, true}},
        // Too tall: bars top and bottom; twice the size stays sharp, a
        // little more is smoothed.
        {2560, 1500, 1280, 720, {0, 30, 2560, 1440, true}},
        {2600, 1500, 1280, 720, {0, 18, 2600, 1463, false}},
        // Smaller than the panel.
        {640, 480, 1280, 720, {0, 60, 640, 360, false}},
        // The Brick's 4:3 panel in a 16:9 window.
        {1280, 720, 1024, 768, {160, 0, 960, 720, false}},
        {3072, 2304, 1024, 768, {0, 0, 3072, 2304, true}},
        // A window one pixel high.
        {1280, 1, 1280, 720, {639, 0, 2, 1, false}},
    };
    for (const FitCase& c : cases) {
        FrameFit fit = fit_frame(c.output_width, c.output_height, c.frame_width, c.frame_height);
        SCOPED_TRACE(std::to_string(c.output_width) + "x" + std::to_string(c.output_height));
        EXPECT_EQ(fit.x, c.expected.x);
        EXPECT_EQ(fit.y, c.expected.y);
        EXPECT_EQ(fit.width, c.expected.width);
        EXPECT_EQ(fit.height, c.expected.height);
        EXPECT_EQ(fit.integer_scale, c.expected.integer_scale);
    }
}

} // namespace
} // namespace vavu
