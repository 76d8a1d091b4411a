/*
 * Scales a fixed-size frame to fill the window along whichever side runs out first, keeps the
 * aspect ratio, rounds the other side to the nearest pixel, centres the result and flags when both
 * sides share one whole-number scale.
 */
#include "window/FrameFit.h"

#include <cstdint>

namespace vavu {

FrameFit fit_frame(int output_width, int output_height, int frame_width, int frame_height) {
    // Compared as cross products: the window is too wide for the frame when
    // output_w / output_h > frame_w / frame_h.
    const std::int64_t wide = std::int64_t(output_width) * frame_height;
    const std::int64_t tall = std::int64_t(output_height) * frame_width;
    FrameFit fit;
    if (wide > tall) {
        fit.height = output_height;
        // Adding half the divisor rounds to nearest: a 1280×720 frame in a 2000×720 window gives
        // (921600 + 360) / 720 = 1280, so x = 360.
        fit.width =
            int((std::int64_t(output_height) * frame_width + frame_height / 2) / frame_height);
    } else {
        fit.width = output_width;
        fit.height =
            int((std::int64_t(output_width) * frame_height + frame_width / 2) / frame_width);
    }
    fit.x = (output_width - fit.width) / 2;
    fit.y = (output_height - fit.height) / 2;
    fit.integer_scale = fit.width % frame_width == 0 && fit.height % frame_height == 0 &&
                        fit.width / frame_width == fit.height / frame_height;
    return fit;
}

} // namespace vavu
