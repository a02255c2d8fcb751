#include "gui/x_display.h"

#include <xcb/xcb.h>

namespace quorrin {

std::optional<std::string> unreachable_x_display(const DisplayEnvironment& environment,
                                                 const std::vector<std::string>& arguments) {
    if (qt_platform_chosen(environment, arguments) || environment.display.empty() ||
        !environment.wayland_display.empty()) {
        return std::nullopt;
    }
    // The same connection Qt's platform makes first; a local server answers in well under a
    // millisecond, and the connection is closed again before Qt opens its own.
    xcb_connection_t* connection = xcb_connect(environment.display.c_str(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0) {
        return std::nullopt;
    }
    return "cannot connect to the X display DISPLAY=" + environment.display +
           " (no X server answers there, or it refuses the connection). Quorrin needs a "
           "desktop session (X11 or Wayland); without one, run it under a virtual X server: "
           "xvfb-run -s \"-screen 0 1920x1080x24\" quorrin";
}

}  // namespace quorrin
