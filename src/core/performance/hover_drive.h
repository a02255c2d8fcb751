#pragma once

// The drive at hover: rotors identical motors, each turning its propeller at the hover
// answer (core/performance/hover.h), all fed by one supply.
//
// Rotors drives on one battery see one voltage under load, U_b = U_oc - rotors I_b R_b: each
// draws as through a battery of rotors times the resistance, with a rotors-th of its
// current limit and capacity (shared_supply). One rotor's drive is the drive model of
// core/performance/motor.h on that share; the battery's current and power are rotors times
// its share's, and its endurance the share's.
//
// At full throttle the motor gets the whole of the voltage under load and turns where
// N / Kv + I (Rm + R_esc + rotors R_b / eta) = U_oc with I = Q(n) / Kt + I0, Q(n) the static
// torque rho n^2 D^5 CP(n) / (2 pi) of the hover answer's coefficients; the answer is the
// lowest such speed within the extrapolation limit (none beyond it), and its static thrust
// is the rotor's maximum thrust.

#include <cstddef>

#include "core/performance/design_condition.h"
#include "core/performance/full_throttle.h"
#include "core/performance/hover.h"
#include "core/performance/motor.h"

namespace quorrin {

// What each of several drives on one battery sees: the same voltage under load, so each
// draws as through a battery of rotors times the resistance, a rotors-th of its current
// limit and capacity (voltage, usable share and controller as they are). A drive's battery
// current times rotors is the battery's.
Supply shared_supply(const Supply& supply, std::size_t rotors);

// The ideal hover power of all the rotors over the power the supply delivers: the drive's
// figure of merit, which takes the place of the system efficiency at airspeed 0.
double hover_system_efficiency(double rotor_thrust, double density, double diameter_m,
                               double battery_power_per_rotor);

struct HoverDrive {
    // One rotor's motor and controller figures; with a source the battery's current and
    // power over every rotor, its voltage under that load, the throttle and the endurance;
    // system_efficiency is hover_system_efficiency. Invalid when the propeller has no hover
    // answer.
    Drive drive;
    // One rotor at full throttle (not found without a source, or where the static data
    // within the extrapolation limit do not reach it).
    FullThrottle full_throttle;
};

// The drive of propeller solver last prepared (HoverSolver::prepare), answering point
// (its hover answer for rotor_thrust N at density, from solver.solve), with motor on
// supply shared by rotors. Full throttle only with a source.
HoverDrive hover_drive(const HoverSolver& solver, const DesignResult& point, double rotor_thrust,
                       double density, const Motor& motor, const Supply& supply, std::size_t rotors,
                       double max_extrapolation = 1.5);

// The motor at full throttle on supply (already a share) on the static curve of the
// propeller solver last prepared, at density.
FullThrottle hover_full_throttle(const HoverSolver& solver, double density, const Motor& motor,
                                 const Supply& supply, double max_extrapolation = 1.5);

}  // namespace quorrin
