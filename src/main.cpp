// Quorrin: matches a catalogue propeller to a design cruise condition.
#include <exception>

#include "entrypoint.h"
#include "gui/event_boundary.h"

int main(int argc, char** argv) {
    quorrin::load();
    try {
        return quorrin::run(argc, argv);
    } catch (const std::exception& error) {
        // A failure while starting (a missing or bad catalogue, a missing icon or logo)
        // ends the program before the event loop, with a report and a failure status.
        quorrin::report_error(error);
        return 1;
    }
}
