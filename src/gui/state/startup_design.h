#pragma once

#include <string_view>

#include "core/closest_point.h"

namespace quorrin {

// The texts the window's three design fields start with, and so the design point it
// computes for its first propeller before it shows itself (the catalogue check does the
// same). Read with read_design_number.
struct StartupDesign {
    std::u16string_view thrust;    // N
    std::u16string_view velocity;  // m/s
    std::u16string_view density;   // kg/m^3
};

inline constexpr StartupDesign startup_design{u"1", u"25", u"1.225"};

// The start-up texts read as the window reads them.
DesignPoint startup_design_point();

}  // namespace quorrin
