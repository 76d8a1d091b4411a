/*
 * Detects a desktop display from DISPLAY or WAYLAND_DISPLAY; a variable set to an empty string
 * counts as absent.
 */
#include "window/DesktopWindow.h"

#include <cstdlib>

namespace vavu {

namespace {

bool set_and_not_empty(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool desktop_display_available() {
    return set_and_not_empty("DISPLAY") || set_and_not_empty("WAYLAND_DISPLAY");
}

} // namespace vavu
