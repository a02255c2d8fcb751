#pragma once

namespace quorrin {

// Fixes the resource directory and applies the DEBUG setting to error reports. Runs once,
// before run.
void load();

// Creates the application, builds the one main window, shows it and runs the event loop
// until the window is closed. Qt reads its own platform options (such as -platform) from
// argc/argv; the program itself takes none. Returns the event loop's exit code. Throws
// DisplayError, before the application exists, when there is no display to show it on.
int run(int& argc, char** argv);

}  // namespace quorrin
