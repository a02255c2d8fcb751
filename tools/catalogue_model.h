#pragma once

// Performance model of two-bladed fixed-pitch propellers, used to generate the shipped
// catalogue workbook.
//
// Method: blade-element momentum theory (BEMT) in the form of one residual equation in
// the local inflow angle phi per blade station (the formulation of A. Ning, "A simple
// solution method for the blade element momentum equations with guaranteed
// convergence", Wind Energy 2014, written here in the propeller sign convention). For
// each of the stations along the blade:
//   - inflow: tan(phi) = V (1 + a) / (Omega r (1 - a')), a and a' the axial and swirl
//     induction factors;
//   - blade element: alpha = beta - phi, Cn = Cl cos(phi) - Cd sin(phi) (thrust),
//     Ct = Cl sin(phi) + Cd cos(phi) (torque), local solidity sigma = B c / (2 pi r);
//   - momentum with Prandtl's tip loss factor F = 2/pi acos(exp(-B (R - r) / (2 r sin
//     phi))): a / (1 + a) = sigma Cn / (4 F sin^2 phi) and
//     a' / (1 - a') = sigma Ct / (4 F sin phi cos phi).
//   Eliminating a and a' gives the residual
//     g(phi) = sin(phi) (sin(phi) - lambda_r cos(phi)) - sigma (Cn + lambda_r Ct) / (4 F)
//   with lambda_r = V / (Omega r), which is negative as phi -> 0+ and positive at
//   phi = pi/2 whenever the section lifts at phi = 0, so a bracketing root finder always
//   converges. The local speed is W = Omega r (1 - a') / cos(phi), and the station adds
//   dT = 1/2 rho W^2 B c Cn dr and dQ = 1/2 rho W^2 B c Ct r dr.
//
// Generic blade (radius R = D/2, stations from the hub at 0.15 R to the tip, midpoint
// rule): a chord distribution typical of sport propellers, widest (c/R = 0.165) near 45 %
// radius and tapering to a rounded tip (c/R = 0.13 at 75 %), and a constant geometric
// pitch, beta(r) = atan(pitch / (2 pi r)), measured from the section's flat lower surface,
// so that the blade angle at 75 % radius is the one of the nominal pitch.
//
// Section polar (a cambered thin section at the Reynolds numbers of model propellers):
//   - lift: Cl = a0 (alpha - alpha_L0) / sqrt(1 - M^2) (lift slope a0 = 0.85 x 2 pi, zero
//     lift angle alpha_L0 = -5 degrees, Prandtl-Glauert factor with the section Mach
//     number M, capped at 0.8), clamped to the stall limits -0.6 <= Cl <= 1.25;
//   - profile drag: Cd = Cd_min(Re) + 0.035 (Cl - 0.45)^2 with the laminar-like
//     Reynolds dependence Cd_min = 0.024 (Re / 1e5)^-0.5 (Re at least 2e4), and beyond
//     the stall limits an added 1.6 sin^2(alpha - alpha_stall), which grows towards
//     flat-plate drag.
//   The Reynolds and Mach numbers of a station use the geometric speed
//   sqrt(V^2 + (Omega r)^2) and sea-level air (kinematic viscosity 1.46e-5 m^2/s, speed
//   of sound 340.3 m/s).
//
// The polar's constants were set so that the model follows published wind-tunnel
// measurements of sport propellers at mid advance ratios (tests/core/tst_catalogue_model.cpp
// checks it where those measurements are at hand).
//
// All quantities are SI except where a name says otherwise (diameter and pitch in
// inches, rotational speed in revolutions per minute).

#include "core/units.h"

namespace quorrin::catalogue {

// Air density at which the catalogue's thrust applies unscaled (kg/m^3).
inline constexpr double kReferenceDensity = quorrin::rho_ref;

struct Propeller {
    double diameter_in = 10.0;
    double pitch_in = 7.0;
};

struct Performance {
    double thrust_n = 0.0;    // axial force, positive forward
    double torque_nm = 0.0;   // shaft torque
    double power_w = 0.0;     // shaft power, torque x angular speed
    double efficiency = 0.0;  // thrust x airspeed / shaft power (0 at zero airspeed)
};

// Thrust, torque, power and efficiency of the propeller at rpm and airspeed (m/s, >= 0)
// in air of the given density.
Performance evaluate(const Propeller& prop, double rpm, double airspeed_ms,
                     double density = kReferenceDensity);

// The airspeed (m/s) at which the propeller's thrust falls to zero at this rpm, the
// start of the windmilling region.
double zero_thrust_airspeed(const Propeller& prop, double rpm);

}  // namespace quorrin::catalogue
