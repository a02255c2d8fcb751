#include "gui/wayland_display.h"

#include <wayland-client-core.h>

#include <cstdlib>

namespace quorrin {

bool wayland_display_answers(const std::string& wayland_display) {
    if (wayland_display.empty()) {
        return false;
    }
    // A compositor that started us hands over its connection in WAYLAND_SOCKET; connecting
    // would take that one connection away from Qt, so it is trusted as it is.
    if (std::getenv("WAYLAND_SOCKET") != nullptr) {
        return true;
    }
    // The connection Qt's Wayland platform makes first; closed again before Qt opens its own.
    wl_display* display = wl_display_connect(wayland_display.c_str());
    if (display == nullptr) {
        return false;
    }
    wl_display_disconnect(display);
    return true;
}

std::optional<std::string> unreachable_wayland_display(const DisplayEnvironment& environment,
                                                       const std::vector<std::string>& arguments,
                                                       bool wayland_answers) {
    if (qt_platform_chosen(environment, arguments) || environment.wayland_display.empty() ||
        !environment.display.empty() || wayland_answers) {
        return std::nullopt;
    }
    return "cannot connect to the Wayland display WAYLAND_DISPLAY=" + environment.wayland_display +
           " (no compositor answers there), and DISPLAY is not set. " + desktop_session_hint();
}

}  // namespace quorrin
