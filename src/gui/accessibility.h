#pragma once

namespace quorrin {

// Installs the window's own accessible interfaces (widgets/accessible_text.h): every line
// edit, the result values, the result announcer as a notification and the plots as charts.
// Call once the application object exists, before the widgets are first asked for theirs;
// installing again changes nothing.
void install_accessible_interfaces();

}  // namespace quorrin
