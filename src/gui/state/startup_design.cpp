/*
 * Turns the start-up texts into numbers, passed as thrust, velocity, density because DesignPoint
 * is filled by position.
 */
#include "gui/state/startup_design.h"

#include "core/design_number.h"

namespace quorrin {

DesignPoint startup_design_point() {
    return DesignPoint{read_design_number(startup_design.thrust),
                       read_design_number(startup_design.velocity),
                       read_design_number(startup_design.density)};
}

}  // namespace quorrin
