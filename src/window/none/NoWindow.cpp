#include "base/Log.h"
#include "window/DesktopWindow.h"

namespace vavu {

// A build without SDL (the device, or VAVU_WINDOW off) never shows a window;
// on a desktop it says why once.
std::unique_ptr<DesktopWindow> open_desktop_window(const WindowConfig&, ActionSender) {
    if (desktop_display_available())
        log_line("[Window] Notice: Could not open the desktop window (this build has no window "
                 "support; configure with -DVAVU_WINDOW=ON). Continuing without it.");
    return nullptr;
}

} // namespace vavu
