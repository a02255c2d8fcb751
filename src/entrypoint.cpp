#include "entrypoint.h"

#include <algorithm>

#include "config.h"
#include "core/errors.h"
#include "gui/app.h"
#include "gui/event_boundary.h"
#include "gui/finder/finder_opener.h"
#include "gui/resources.h"
#include "gui/state/display_check.h"
#include "gui/state/error_report.h"
#include "gui/wayland_display.h"
#include "gui/x_display.h"

namespace quorrin {

void load() {
    // CURRENT_DIR is computed when the window's component is loaded; naming it here makes
    // that dependency explicit.
    (void)CURRENT_DIR;
    if (!config::DEBUG) {
        set_trace_depth(0);
    }
}

int run(int& argc, char** argv) {
    // Qt aborts the whole process when it finds no display; say so in a report instead,
    // before anything else is looked at.
    const DisplayEnvironment environment = display_environment();
    const std::vector<std::string> arguments(argv, argv + argc);
    if (const auto problem = missing_display(environment, arguments)) {
        throw DisplayError(*problem);
    }
    const bool wayland_answers = !qt_platform_chosen(environment, arguments) &&
                                 wayland_display_answers(environment.wayland_display);
    if (const auto problem = unreachable_wayland_display(environment, arguments, wayland_answers)) {
        throw DisplayError(*problem);
    }
    if (const auto problem = unreachable_x_display(environment, arguments, wayland_answers)) {
        throw DisplayError(*problem);
    }
    QuorrinApplication application(argc, argv);
    // The window is fully built, first result and plots included, before the event loop
    // starts; running the loop here rather than inside the constructor keeps App testable.
    App window;
    window.show();
    // Ctrl+F opens the Finder; --finder opens it at once, beside the main window.
    auto* finder = new FinderOpener(window);
    if (std::find(arguments.begin(), arguments.end(), "--finder") != arguments.end()) {
        finder->open();
    }
    return application.exec();
}

}  // namespace quorrin
