#pragma once

#include <string_view>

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

}  // namespace quorrin
