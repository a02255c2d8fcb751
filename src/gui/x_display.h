#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui/state/display_check.h"

namespace quorrin {

// Qt's X11 platform aborts the whole process when the X server that DISPLAY names does not
// answer. When X11 is what Qt will use (DISPLAY set, no platform chosen explicitly, and no
// Wayland compositor that answers, which Qt would try first), this connects to that server
// once itself and returns the message of a start-up report when it cannot; nothing
// otherwise.
std::optional<std::string> unreachable_x_display(const DisplayEnvironment& environment,
                                                 const std::vector<std::string>& arguments,
                                                 bool wayland_answers);

}  // namespace quorrin
