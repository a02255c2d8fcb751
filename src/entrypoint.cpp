#include "entrypoint.h"

#include "config.h"
#include "core/error_report.h"
#include "gui/app.h"
#include "gui/event_boundary.h"
#include "gui/resources.h"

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
    QuorrinApplication application(argc, argv);
    // The window is fully built, first result and plots included, before the event loop
    // starts; running the loop here rather than inside the constructor keeps App testable.
    App window;
    window.show();
    return application.exec();
}

}  // namespace quorrin
