#pragma once

#include <cstddef>
#include <limits>

#include "core/catalogue/prop_tables.h"
#include "core/closest_point.h"

namespace quorrin {

// The window's design point and the selected propeller's curve, shared by the calculation
// (which writes it) and the plots (which read it).
struct OperatingState : ThrustCurve {
    double T_design = std::numeric_limits<double>::quiet_NaN();  // N
    double V_design = std::numeric_limits<double>::quiet_NaN();  // m/s
};

// The window's calculation for propeller p at density rho: closest_operating_point at the
// state's design point, writing the propeller's curve into the state.
inline ClosestPoint closest_operating_point(const PropTables& tables, std::size_t p, double rho,
                                            OperatingState& state) {
    return closest_operating_point(tables, p, DesignPoint{state.T_design, state.V_design, rho},
                                   state);
}

}  // namespace quorrin
