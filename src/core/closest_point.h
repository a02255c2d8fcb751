#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/catalogue/prop_tables.h"

namespace quorrin {

// One design point: thrust (N) wanted at an airspeed (m/s) in air of a density (kg/m^3).
struct DesignPoint {
    double thrust = 0.0;
    double velocity = 0.0;
    double density = 0.0;
};

// A propeller's measured curve in SI units: airspeed and thrust at the design density, one
// entry per row of its block, in block row order.
struct ThrustCurve {
    std::vector<double> VELOCITY;  // m/s
    std::vector<double> T;         // N, at the design density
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

// Converts the block of propeller p to SI units, scales thrust to the design point's
// density, computes the torque and finds the row nearest to the design point. Writes the
// curve as soon as it is known (its buffers are reused, so a caller that keeps one curve
// allocates only when a block is larger than any before). Throws ValueError when no row is
// comparable.
ClosestPoint closest_operating_point(const PropTables& tables, std::size_t p,
                                     const DesignPoint& design, ThrustCurve& curve);

}  // namespace quorrin
