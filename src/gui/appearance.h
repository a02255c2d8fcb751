#pragma once

#include <QColor>

namespace quorrin {

// The program's process-wide appearance: Fusion style with a dark and a light palette of
// our own. Widgets that paint from the palette, or from frame_colour(), follow a change
// at once; colours that the program sets explicitly (plots, footer) do not.
enum class AppearanceMode { Dark, Light };

void set_appearance_mode(AppearanceMode mode);
AppearanceMode appearance_mode();

// Fill colour of a rounded frame at the given nesting depth (1 = a frame directly on the
// window, 2 = a frame inside such a frame, ...) in the current mode.
QColor frame_colour(int depth);

}  // namespace quorrin
