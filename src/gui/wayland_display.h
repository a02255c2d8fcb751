#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui/state/display_check.h"

namespace quorrin {

// Whether a Wayland compositor answers at the display that WAYLAND_DISPLAY names (a socket
// name in XDG_RUNTIME_DIR, or an absolute path). Connects once and disconnects at once.
bool wayland_display_answers(const std::string& wayland_display);

// Qt tries Wayland first when WAYLAND_DISPLAY is set; when no compositor answers there it
// falls back to X11 if DISPLAY is set, and otherwise aborts the whole process. Returns the
// message of a start-up report for that last case (WAYLAND_DISPLAY set to a display that
// does not answer, no DISPLAY, no platform chosen explicitly); nothing otherwise.
std::optional<std::string> unreachable_wayland_display(const DisplayEnvironment& environment,
                                                       const std::vector<std::string>& arguments,
                                                       bool wayland_answers);

}  // namespace quorrin
