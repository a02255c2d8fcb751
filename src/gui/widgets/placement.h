#pragma once

#include <optional>

class QWidget;

namespace quorrin {

// The point of a placed widget that sits at the placement position.
enum class Anchor { nw, n, ne, w, center, e, sw, s, se };

// Placement by position and size relative to the parent, as in Tk's place. The position is
// relx * parent width + x, rely * parent height + y; the size is relwidth * parent width
// (relheight * parent height), or the widget's natural size where relwidth (relheight) is
// absent. anchor says which point of the widget goes to the position.
struct Placement {
    double relx = 0.0;
    double rely = 0.0;
    std::optional<double> relwidth{};
    std::optional<double> relheight{};
    Anchor anchor = Anchor::nw;
    int x = 0;
    int y = 0;
};

// Places child within its parent widget now and again after every resize of the parent
// (one event filter per parent looks after all its placed children). Placing a widget again
// replaces its placement. A child of a visible parent is shown unless it was hidden on
// purpose. Stacking order is left alone: a later child stays above. Throws
// std::invalid_argument for a null child or a child without parent.
void place(QWidget* child, const Placement& placement);

// Stops placing child (its geometry stays as it is).
void forget_placement(QWidget* child);

}  // namespace quorrin
