#pragma once

namespace vavu {

// Where a frame goes inside a window: the largest rectangle of the frame's
// aspect ratio that fits, centred, the rest left black.
struct FrameFit {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // True when the frame is shown at a whole multiple of its size, where
    // nearest-neighbour keeps every pixel sharp; other scales are smoothed.
    bool integer_scale = false;
};

// The fit of a frame_width × frame_height frame in a window whose drawable
// area is output_width × output_height. Sizes must be positive.
FrameFit fit_frame(int output_width, int output_height, int frame_width, int frame_height);

} // namespace vavu
