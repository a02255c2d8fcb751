#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "core/catalogue/prop_tables.h"

namespace quorrin {

// The design point and the selected propeller's curve, shared by the calculation (which
// writes it) and the plots (which read it).
struct OperatingState {
    double T_design = std::numeric_limits<double>::quiet_NaN();  // N
    double V_design = std::numeric_limits<double>::quiet_NaN();  // m/s
    std::vector<double> VELOCITY;                                // m/s, block row order
    std::vector<double> T;                                       // N, at the entered density
};

// The closest data point and the three output texts, rounded to three decimals, with the
// unrounded values the texts are made from and the row's distance to the design point.
struct ClosestPoint {
    double closest_V = 0.0;
    double closest_T = 0.0;
    std::string efficiency_text;  // per cent
    std::string rpm_text;         // plain digits from a whole-number RPM table
    std::string torque_text;      // N-m
    double efficiency = 0.0;      // per cent, unrounded
    double rpm = 0.0;             // revolutions per minute
    double torque = 0.0;          // N-m, unrounded
    double distance = 0.0;        // sqrt(dT^2 + dV^2), newtons and m/s counted alike
};

// The block of propeller p as 0-based point rows [first, last): STARTNUM[p] - 1 up to
// ENDNUM[p], clamped at the end of the point tables; first >= last means empty.
// Throws std::out_of_range for a p with no propeller row and CatalogueError when
// STARTNUM or ENDNUM cannot serve as row numbers.
Block select_block(const PropTables& tables, std::size_t p);

// Converts the block of propeller p to SI units, scales thrust to density rho, computes the
// torque and finds the row nearest to (state.V_design, state.T_design). Writes VELOCITY and
// T into state as soon as they are known. Throws ValueError when no row is comparable.
ClosestPoint closest_operating_point(const PropTables& tables, std::size_t p, double rho,
                                     OperatingState& state);

}  // namespace quorrin
