/*
 * Decides before the window is built whether there is a display to show it on. The environment is
 * first copied into a plain struct, and the decision then works on that struct and the arguments
 * alone, so it can be tried with made-up values.
 */
#include "gui/state/display_check.h"

#include <algorithm>
#include <cstdlib>

namespace quorrin {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    // getenv returns null for an unset variable; as an empty string, unset and set to nothing
    // count alike.
    return value != nullptr ? std::string(value) : std::string();
}

bool platform_option(const std::string& argument) {
    // Qt takes its options with one dash or two, the value as the next argument.
    return argument == "-platform" || argument == "--platform";
}

}  // namespace

DisplayEnvironment display_environment() {
    return {.qt_qpa_platform = variable("QT_QPA_PLATFORM"),
            .display = variable("DISPLAY"),
            .wayland_display = variable("WAYLAND_DISPLAY")};
}

bool qt_platform_chosen(const DisplayEnvironment& environment,
                        const std::vector<std::string>& arguments) {
    return !environment.qt_qpa_platform.empty() ||
           std::any_of(arguments.begin(), arguments.end(), platform_option);
}

std::optional<std::string> missing_display(const DisplayEnvironment& environment,
                                           const std::vector<std::string>& arguments) {
    // This comes before the display variables because a platform such as offscreen needs neither
    // of them.
    if (qt_platform_chosen(environment, arguments)) {
        return std::nullopt;
    }
    if (!environment.display.empty() || !environment.wayland_display.empty()) {
        return std::nullopt;
    }
    return "no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set. " +
           desktop_session_hint();
}

std::string desktop_session_hint() {
    return "Quorrin needs a desktop session (X11 or Wayland); without one, run it under a "
           "virtual X server: xvfb-run -s \"-screen 0 1920x1080x24\" quorrin";
}

}  // namespace quorrin
