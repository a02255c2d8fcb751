#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorrin {

// What start-up needs to know of the environment to tell whether a window can be shown.
struct DisplayEnvironment {
    std::string qt_qpa_platform;  // QT_QPA_PLATFORM
    std::string display;          // DISPLAY
    std::string wayland_display;  // WAYLAND_DISPLAY
};

// The process's own environment.
DisplayEnvironment display_environment();

// Whether a Qt platform is chosen explicitly (QT_QPA_PLATFORM, or the -platform option among
// the arguments); Qt then handles a missing display itself.
bool qt_platform_chosen(const DisplayEnvironment& environment,
                        const std::vector<std::string>& arguments);

// What every report of a missing or unreachable display ends with: that a desktop session
// is needed, and how to run without one.
std::string desktop_session_hint();

// Without a display Qt's platform plugin aborts the program; this tells it beforehand.
// Returns the message of a start-up report when neither DISPLAY nor WAYLAND_DISPLAY is set,
// nothing when one is, or when a Qt platform is chosen explicitly (QT_QPA_PLATFORM, or the
// -platform option among the arguments), which Qt then handles itself.
std::optional<std::string> missing_display(const DisplayEnvironment& environment,
                                           const std::vector<std::string>& arguments);

}  // namespace quorrin
