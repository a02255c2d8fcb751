#pragma once

// The hover answer: at airspeed 0, the RPM where a propeller's static thrust equals the
// thrust asked for, from its static points (core/catalogue/static_sheets.h) alone.
//
// The static points become coefficients CT = T / (rho_ref n^2 D^4) and CP = P /
// (rho_ref n^3 D^5), sorted by n (points of equal RPM averaged). Between two points CT and
// CP are linear in n; below the slowest and above the fastest they are held. The answer
// is the lowest n > 0 where rho n^2 D^4 CT(n) equals the thrust; its shaft power is
// rho n^3 D^5 CP(n). Status, beyond and tip_mach are those of the design-condition
// answer: measured (or computed, for a maker's table) within the static points' speeds,
// extrapolated beyond them, none beyond the limits.

#include <cstddef>
#include <span>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/performance/design_condition.h"

namespace quorrin {

// The ideal (momentum) power of a rotor of diameter D (m) giving thrust T (N) in air of
// density rho: T^1.5 / sqrt(2 rho A) with A = pi D^2 / 4.
double ideal_hover_power(double thrust, double rho, double diameter_m);

// Figure of merit of a rotor of diameter D (m) giving thrust T (N) for shaft power P (W)
// in air of density rho: the ideal (momentum) power over the power, T^1.5 / (P sqrt(2 rho
// A)) with A = pi D^2 / 4.
double figure_of_merit(double thrust, double power, double rho, double diameter_m);

// Specific thrust: grams of thrust per watt of shaft power.
double grams_per_watt(double thrust, double power);

// One static point in coefficient form.
struct StaticCoefficients {
    double n;   // revolutions per second
    double CT;  // thrust coefficient at that speed
    double CP;  // power coefficient
};

class HoverSolver {
  public:
    // Takes up propeller p: found, or no_diameter, or no_static_data where it has fewer
    // than two distinct static RPMs.
    DesignReason prepare(const PropTables& tables, std::size_t p);

    // The hover answer of the propeller last prepared for thrust (N) at density rho.
    DesignResult solve(double thrust, double rho, const DesignLimits& limits = {}) const;

    // Static thrust (N) and shaft power (W) at n revolutions per second and density rho.
    double thrust_at(double n, double rho) const;
    double power_at(double n, double rho) const;

    // The points of the propeller last prepared, by n; its diameter (m).
    std::span<const StaticCoefficients> points() const { return points_; }
    double diameter() const { return D_; }
    // Whether the static torque, n^2 CP(n), never falls with the speed (as on a usual
    // propeller): then a motor's speed at full throttle is found by halving the points.
    bool torque_rises() const { return torque_rises_; }

  private:
    struct Coefficients {
        double CT;
        double CP;
    };
    Coefficients at(double n) const;
    DesignResult result(double n, double rho, const DesignLimits& limits) const;

    DesignReason prepared_ = DesignReason::no_static_data;
    bool computed_ = false;
    bool torque_rises_ = false;
    double D_ = 0.0;
    std::vector<StaticCoefficients> points_;
};

}  // namespace quorrin
