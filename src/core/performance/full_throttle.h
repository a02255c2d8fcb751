#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "core/performance/design_condition.h"
#include "core/performance/motor.h"

namespace quorrin {

// A drive at full throttle: the speed at which the motor, given the whole of the source's
// voltage under load, balances the propeller's torque at the design airspeed.
struct FullThrottle {
    bool found = false;  // false where the data do not reach that speed within the limit
    double rpm = std::numeric_limits<double>::quiet_NaN();
    double thrust = std::numeric_limits<double>::quiet_NaN();   // N
    double torque = std::numeric_limits<double>::quiet_NaN();   // N-m
    double current = std::numeric_limits<double>::quiet_NaN();  // motor A
};

// A motor on a supply as the full-throttle solve reads it, worked out once a motor for the
// curves of many propellers: h(n) = per_speed n + per_torque Q(n) + offset, below 0 where
// the motor still speeds up.
struct ThrottleMotor {
    bool source = false;    // false without a source: nothing to solve
    double kt = 0;          // N-m/A
    double i0 = 0;          // A
    double per_speed = 0;   // V per revolution a second, 60 / Kv
    double per_torque = 0;  // V per N-m, R / Kt
    double offset = 0;      // V, I0 R - U_oc
};

ThrottleMotor throttle_motor(const Motor& motor, const Supply& supply);

// A propeller's torque and thrust against its speed at one airspeed and density, on the
// design-condition calculation's own coefficients, over the speeds its data define within
// the extrapolation limit; prepared once per propeller, then solved for each motor.
//
// At full throttle the controller passes the source's voltage under load: with
// P_b = U_b I / eta the source gives I_b = I / eta, so U_b = U_oc - I R_b / eta, and the
// motor turns where N / Kv + I (Rm + R_esc + R_b / eta) = U_oc with I = Q(n) / Kt + I0.
// The left side rises with the speed (back-EMF and torque both do), so the answer is the
// lowest speed where it reaches U_oc; none where that lies outside the data, in a gap of
// them, or beyond max_extrapolation times the fastest (below the slowest) measured speed.
class ThrottleCurve {
  public:
    // From the propeller last prepared in solver (its breaks and coefficients; the
    // solver's operating point is left as it was).
    void prepare(DesignSolver& solver, double velocity, double density,
                 double max_extrapolation = 1.5);

    // The motor at full throttle on the supply; not found without a source. The search
    // starts where the last one ended.
    FullThrottle solve(const Motor& motor, const Supply& supply);
    FullThrottle solve(const ThrottleMotor& motor);

    // The thrust of solve() for each motor in turn, not-a-number where none is found:
    // several motors' Newton steps taken side by side, each exactly as solve() takes them.
    void thrusts(std::span<const ThrottleMotor> motors, std::span<double> thrust);

  private:
    // One stretch of speeds with one rule of coefficients: there Q(n) / n and T(n) / n are
    // quadratics in n, kept in Newton form on the three speeds they were sampled at.
    struct Quadratic {
        double x0, x1, c0, c1, c2;
        double operator()(double n) const { return c0 + (n - x0) * (c1 + (n - x1) * c2); }
        double slope(double n) const { return c1 + (2 * n - x0 - x1) * c2; }
    };
    struct Stretch {
        double a, b;    // speeds, 1/s
        double qa, qb;  // torque at either end
        Quadratic torque;
        Quadratic thrust;
    };
    std::vector<Stretch> stretches_;
    // Each stretch's upper speed and the torque there, apart, for the search by halves.
    std::vector<double> ends_;
    std::vector<double> end_torques_;
    std::vector<double> breaks_;
    // One motor's solve under way: the stretch found and its bracket of the answer.
    struct Lane {
        const Stretch* stretch = nullptr;  // none: not found
        double per_speed = 0;
        double per_torque = 0;
        double offset = 0;
        double low = 0;
        double high = 0;
        double n = 0;
        bool active = false;  // Newton's steps still to take
    };
    // The stretch and first speed of a motor's answer; the lane's stretch stays none where
    // there is none.
    void start(const ThrottleMotor& motor, Lane& lane);
    // One of Newton's steps; it leaves the lane inactive once its speed is found.
    static void step(Lane& lane);
    bool rising_ = true;    // the torque never falls with the speed: a search by halves
    std::size_t hint_ = 0;  // the stretch of the last answer
};

}  // namespace quorrin
