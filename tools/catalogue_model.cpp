/*
 * Predicts a propeller's thrust, torque, power and efficiency by blade-element momentum theory.
 * evaluate converts the inputs to SI units, cuts the blade into equal strips and sums the loads
 * that solve_station finds for each. A station takes its chord from the table and its lift and
 * drag from polar, then searches for the inflow angle at which blade forces and momentum balance.
 * zero_thrust_airspeed wraps a second root search around evaluate. Nothing is kept between calls;
 * the shared data are constants.
 */
#include "catalogue_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <utility>

#include <boost/math/tools/toms748_solve.hpp>

namespace quorrin::catalogue {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kBlades = 2;
// Blade root as a fraction of the radius; it coincides with the first chord knot.
constexpr double kHubFraction = 0.15;
constexpr int kStations = 60;
using quorrin::metres_per_inch;
// Fixed, so the density passed to evaluate scales the loads but leaves the Reynolds number alone.
constexpr double kKinematicViscosity = 1.46e-5;  // m^2/s
constexpr double kSpeedOfSound = 340.3;          // m/s

// Section polar.
constexpr double kLiftSlope = 0.85 * 2.0 * kPi;        // per radian
constexpr double kZeroLiftAngle = -5.0 * kPi / 180.0;  // radians
constexpr double kClMax = 1.25;
constexpr double kClMin = -0.6;
constexpr double kCdMinAtRef = 0.024;
constexpr double kReynoldsRef = 1e5;
constexpr double kReynoldsExponent = -0.5;
constexpr double kDragPolarFactor = 0.035;
constexpr double kClAtMinDrag = 0.45;
constexpr double kStallDragFactor = 1.6;
constexpr double kMachCap = 0.8;

// Chord over radius along the blade, linear between the knots.
constexpr std::array<std::pair<double, double>, 7> kChord{{{0.15, 0.110},
                                                           {0.30, 0.155},
                                                           {0.45, 0.165},
                                                           {0.60, 0.155},
                                                           {0.75, 0.130},
                                                           {0.90, 0.095},
                                                           {1.00, 0.050}}};

// Holds the end values outside the table. Inside, x = 0.2 lies between knots 0.15 and 0.30 and
// gives 0.110 + 0.045 * 0.05 / 0.15 = 0.125. The knots must ascend for the search to pick the
// right pair.
double chord_fraction(double x) {
    if (x <= kChord.front().first) {
        return kChord.front().second;
    }
    for (std::size_t i = 1; i < kChord.size(); ++i) {
        if (x <= kChord[i].first) {
            const auto [x0, c0] = kChord[i - 1];
            const auto [x1, c1] = kChord[i];
            return c0 + (c1 - c0) * (x - x0) / (x1 - x0);
        }
    }
    return kChord.back().second;
}

struct SectionCoefficients {
    double cl;
    double cd;
};

SectionCoefficients polar(double alpha, double reynolds, double mach) {
    // The cap keeps the root away from zero near Mach 1; at 0.8 the factor stops at 1 / 0.6, about
    // 1.67.
    const double compressibility = 1.0 / std::sqrt(1.0 - std::pow(std::min(mach, kMachCap), 2));
    const double slope = kLiftSlope * compressibility;
    const double cl_linear = slope * (alpha - kZeroLiftAngle);
    // Drag grows as Reynolds falls: at 25000 the factor is 0.25^-0.5 = 2, giving 0.048. The floor
    // of 2e4 bounds that growth.
    const double cd_min =
        kCdMinAtRef * std::pow(std::max(reynolds, 2e4) / kReynoldsRef, kReynoldsExponent);
    double cl = cl_linear;
    double stall_drag = 0.0;
    if (cl_linear > kClMax || cl_linear < kClMin) {
        cl = std::clamp(cl_linear, kClMin, kClMax);
        // The angle at which the straight lift line meets the limit, so the added drag starts from
        // zero without a jump. At Mach 0 the upper limit lies 1.25 / 5.34 = 0.234 rad above the
        // zero-lift angle, near 8.4 degrees.
        const double alpha_stall = kZeroLiftAngle + cl / slope;
        const double beyond = std::sin(alpha - alpha_stall);
        stall_drag = kStallDragFactor * beyond * beyond;
    }
    const double offset = cl - kClAtMinDrag;
    return {cl, cd_min + kDragPolarFactor * offset * offset + stall_drag};
}

struct StationLoads {
    double thrust_per_length;  // N/m
    double torque_per_length;  // N m / m
};

// Solves the station's residual in the inflow angle and returns its loads per unit span.
StationLoads solve_station(double r, double radius, double pitch, double omega, double v,
                           double density) {
    const double chord = chord_fraction(r / radius) * radius;
    // The blade advances one pitch per turn, so its angle flattens towards the tip.
    const double beta = std::atan(pitch / (2.0 * kPi * r));
    const double sigma = kBlades * chord / (2.0 * kPi * r);
    const double lambda_r = v / (omega * r);
    // Leaves out the induced velocity, so Reynolds and Mach stay constant while the inflow angle
    // is sought.
    const double geometric_speed = std::hypot(v, omega * r);
    const double reynolds = geometric_speed * chord / kKinematicViscosity;
    const double mach = geometric_speed / kSpeedOfSound;

    struct Terms {
        double cn, ct, f;
    };
    const auto terms = [&](double phi) {
        const SectionCoefficients c = polar(beta - phi, reynolds, mach);
        const double s = std::sin(phi);
        const double co = std::cos(phi);
        const double exponent = kBlades * (radius - r) / (2.0 * r * s);
        // Tip loss factor: close to 1 inboard, falling towards 0 at the tip. The floor keeps the
        // divisions by it finite.
        const double tip = std::max(2.0 / kPi * std::acos(std::exp(-exponent)), 1e-6);
        return Terms{c.cl * co - c.cd * s, c.cl * s + c.cd * co, tip};
    };
    // Zero where momentum and blade forces agree. At zero airspeed lambda_r is 0 and this reduces
    // to sin^2(phi) = sigma cn / (4 F), so the static case needs no branch.
    const auto residual = [&](double phi) {
        const Terms t = terms(phi);
        const double s = std::sin(phi);
        return s * (s - lambda_r * std::cos(phi)) - sigma * (t.cn + lambda_r * t.ct) / (4.0 * t.f);
    };

    // Just above zero, because terms divides by sin(phi).
    const double lo = 1e-7;
    const double hi = kPi / 2.0;
    const double g_lo = residual(lo);
    const double g_hi = residual(hi);
    // The solver needs a sign change over the bracket; the negated test also turns away NaN.
    if (!(g_lo < 0.0 && g_hi > 0.0)) {
        // The section does not lift even at zero inflow: it carries no load worth
        // modelling (never the case for the pitches the catalogue uses).
        return {0.0, 0.0};
    }
    // In and out: the limit going in, the count used coming back, hence not const.
    std::uintmax_t iterations = 200;
    const auto [a, b] = boost::math::tools::toms748_solve(
        residual, lo, hi, g_lo, g_hi, boost::math::tools::eps_tolerance<double>(48), iterations);
    const double phi = 0.5 * (a + b);
    const Terms t = terms(phi);
    const double s = std::sin(phi);
    // W = Omega r (1 - a') / cos(phi), with 1 - a' = 1 / (1 + sigma Ct / (4 F sin cos)).
    const double speed = omega * r / (std::cos(phi) + sigma * t.ct / (4.0 * t.f * s));
    // Includes the blade count, so the loads are for the whole propeller and evaluate must not
    // multiply again.
    const double dynamic = 0.5 * density * speed * speed * kBlades * chord;
    return {dynamic * t.cn, dynamic * t.ct * r};
}

}  // namespace

Performance evaluate(const Propeller& prop, double rpm, double airspeed_ms, double density) {
    // Written as a negation so that NaN in a tested value is rejected too.
    if (!(prop.diameter_in > 0.0 && prop.pitch_in > 0.0 && rpm > 0.0 && airspeed_ms >= 0.0)) {
        throw std::invalid_argument(
            "propeller model: diameter, pitch and rpm must be positive "
            "and the airspeed not negative");
    }
    const double radius = 0.5 * prop.diameter_in * metres_per_inch;
    const double pitch = prop.pitch_in * metres_per_inch;
    const double omega = 2.0 * kPi * rpm / 60.0;
    const double hub = kHubFraction * radius;
    const double dr = (radius - hub) / kStations;

    double thrust = 0.0;
    double torque = 0.0;
    for (int i = 0; i < kStations; ++i) {
        // Strip midpoints never touch hub or tip, so radius - r stays positive. With a radius of
        // 0.1 m, r runs from about 0.0157 to 0.0993.
        const double r = hub + (i + 0.5) * dr;
        const StationLoads loads = solve_station(r, radius, pitch, omega, airspeed_ms, density);
        thrust += loads.thrust_per_length * dr;
        torque += loads.torque_per_length * dr;
    }
    Performance out;
    out.thrust_n = thrust;
    out.torque_nm = torque;
    out.power_w = torque * omega;
    // Zero when the shaft takes no power, which avoids dividing by zero or reporting a meaningless
    // ratio.
    out.efficiency = out.power_w > 0.0 ? thrust * airspeed_ms / out.power_w : 0.0;
    return out;
}

double zero_thrust_airspeed(const Propeller& prop, double rpm) {
    // Density is left at its default; it scales all loads alike and so cannot move the zero.
    const auto thrust = [&](double v) { return evaluate(prop, rpm, v).thrust_n; };
    // Far beyond the pitch speed every section is at negative incidence.
    const double pitch_speed = prop.pitch_in * metres_per_inch * rpm / 60.0;
    double lo = 0.0;
    double hi = 2.0 * pitch_speed;
    const double t_lo = thrust(lo);
    const double t_hi = thrust(hi);
    if (!(t_lo > 0.0 && t_hi < 0.0)) {
        throw std::runtime_error("propeller model: no zero-thrust airspeed found");
    }
    std::uintmax_t iterations = 200;
    // Each probe is a full evaluate over all stations. The tolerance is looser than the 48 bits
    // used within a station.
    const auto [a, b] = boost::math::tools::toms748_solve(
        thrust, lo, hi, t_lo, t_hi, boost::math::tools::eps_tolerance<double>(40), iterations);
    return 0.5 * (a + b);
}

}  // namespace quorrin::catalogue
