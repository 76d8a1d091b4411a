#pragma once

#include "graphics/FrameInputs.h"
#include "graphics/Renderer.h"

namespace vavu {

// Pieces shared by the guide, the dialogs and the pages (internal to the
// graphics module).

// The inputs' statuses, Idle when the caller passed none.
const PlayerStatus& player_status_of(const FrameInputs& in);
const UpdateStatus& update_status_of(const FrameInputs& in);

// Width of the channel list at screen width `width`: 56 % of what the
// margins leave.
int list_width(int width);

void draw_detail_panel(Renderer& r, const FrameInputs& in, int width, int list_w, int area_height);
void draw_update_dialog(Renderer& r, const UpdateStatus& status);
void draw_exit_dialog(Renderer& r);
void draw_now_playing_page(Renderer& r, const FrameInputs& in);

} // namespace vavu
