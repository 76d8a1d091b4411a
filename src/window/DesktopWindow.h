#pragma once

#include "graphics/Bitmap.h"
#include "input/Action.h"
#include "window/WindowConfig.h"

#include <memory>

namespace vavu {

// The simulator's screen on a desktop: one resizable window showing the back
// buffer, whose keys and close button become actions in the action queue.
// The window system wants its window and events on the thread that made
// them, so every call, opening included, comes from the main thread.
class DesktopWindow {
  public:
    virtual ~DesktopWindow() = default;
    // Shows `frame` (config.width × config.height) scaled to the window, then
    // turns the window's pending events into actions. Allocates nothing.
    virtual void present(const Bitmap& frame) = 0;
    // Only the events, for passes that draw nothing (the screen is lent to an
    // outside player); a window uncovered meanwhile shows the last frame.
    virtual void pump_events() = 0;
};

// Whether the environment names an X11 or Wayland display.
bool desktop_display_available();

// Opens the window when a desktop display is available. Without one it
// returns nullptr and says nothing; when opening fails it logs the reason in
// one line and returns nullptr, and the program runs as it would without.
std::unique_ptr<DesktopWindow> open_desktop_window(const WindowConfig& config, ActionSender sender);

} // namespace vavu
