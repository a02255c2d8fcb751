#include "gui/x_display.h"

#include <xcb/xcb.h>

namespace quorrin {

std::optional<std::string> unreachable_x_display(const DisplayEnvironment& environment,
                                                 const std::vector<std::string>& arguments,
                                                 bool wayland_answers) {
    if (qt_platform_chosen(environment, arguments) || environment.display.empty() ||
        wayland_answers) {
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
           " (no X server answers there, or it refuses the connection). " + desktop_session_hint();
}

}  // namespace quorrin
