#include "gui/event_boundary.h"

#include <iostream>
#include <stdexcept>

#include "core/errors.h"
#include "gui/state/error_report.h"

namespace quorrin {

void report_error(const std::exception& error) {
    std::cout.flush();
    // A missing desktop is a matter of where the program runs, not a fault in it: its report
    // is the plain message, never a call trace that would read like a crash.
    if (dynamic_cast<const DisplayError*>(&error) != nullptr) {
        std::cerr << format_error_report(error, {}) << std::flush;
        return;
    }
    std::cerr << format_error_report(error) << std::flush;
}

QuorrinApplication::QuorrinApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QuorrinApplication::notify(QObject* receiver, QEvent* event) {
    // The error unwinds through Qt's own dispatch frames on its way here; Qt releases some
    // bookkeeping of those frames only on a normal return (a few bytes per reported error),
    // which is the price of one reporting point instead of a guard in every handler.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        report_error(error);
    } catch (...) {
        report_error(std::runtime_error("unknown error raised in an event callback"));
    }
    return false;
}

}  // namespace quorrin
