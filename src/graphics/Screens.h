#pragma once

#include "graphics/FrameInputs.h"
#include "graphics/Renderer.h"

#include <cstdint>
#include <string_view>

namespace vavu {

// Paints one complete frame for `inputs.mode` into the renderer's back
// buffer: the guide (optionally under the update or exit dialog) or the
// now-playing page. Reads its inputs only; every pixel the mode needs is
// painted afresh, so nothing carries over from the previous frame.
void render_frame(Renderer& renderer, const FrameInputs& inputs);

// The channel list and the detail panel, in the band of rows 94 to
// 94 + area_height - 1 at screen width `width`.
void render_channel_area(Renderer& renderer, int width, int area_height, const FrameInputs& inputs);

// The full-screen page shown while a stream starts; `pass_counter` is the
// waiting loop's iteration count and animates the dots.
void render_connecting_page(Renderer& renderer, std::string_view channel_name,
                            std::uint32_t pass_counter);

} // namespace vavu
