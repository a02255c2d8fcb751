#include "core/performance/full_throttle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/units.h"

namespace quorrin {

void ThrottleCurve::prepare(DesignSolver& solver, double velocity, double density,
                            double max_extrapolation) {
    stretches_.clear();
    ends_.clear();
    end_torques_.clear();
    rising_ = true;
    hint_ = 0;
    const std::span<const SpeedBand> bands = solver.bands();
    if (bands.empty() || !(velocity > 0) || !(density > 0) || !(max_extrapolation >= 1)) {
        return;
    }
    const double lowest = bands.front().n / max_extrapolation;
    const double highest = bands.back().n * max_extrapolation;
    solver.speed_breaks(velocity, breaks_);
    // The breaks within the limit, and the limit's own ends where they cut a stretch.
    std::erase_if(breaks_, [&](double n) { return n < lowest || n > highest; });
    if (breaks_.empty() || breaks_.front() > lowest) {
        breaks_.insert(breaks_.begin(), lowest);
    }
    if (breaks_.back() < highest) {
        breaks_.push_back(highest);
    }

    const double D = solver.diameter();
    const double D4 = D * D * D * D;
    const double torque_scale = density * D4 * D / (2 * std::numbers::pi);  // Q / (n^2 CP)
    const double thrust_scale = density * D4;                               // T / (n^2 CT)
    // Within a stretch n^2 CT and n^2 CP are cubics in n without a constant term (linear
    // in J = V / (n D) and in n), so divided by n they are quadratics: three samples inside
    // the stretch give them exactly, whatever the rule that made them.
    constexpr std::array<double, 3> at = {0.25, 0.5, 0.75};
    // The stretches rise in speed at a positive airspeed: the solver walks on from one to
    // the next.
    solver.start_walk();
    for (std::size_t i = 0; i + 1 < breaks_.size(); ++i) {
        const double a = breaks_[i];
        const double b = breaks_[i + 1];
        std::array<double, 3> x{};
        std::array<double, 3> q{};
        std::array<double, 3> t{};
        for (std::size_t s = 0; s < at.size(); ++s) {
            x[s] = a + (b - a) * at[s];
        }
        // Two breaks a rounding apart (a band's speed and a speed of one of its advance
        // ratios that are the same speed but for the last digit) leave no three distinct
        // speeds to fit: such a stretch holds nothing the next one does not, and is left out.
        if (!(x[0] < x[1] && x[1] < x[2])) {
            continue;
        }
        if (!solver.walked_coefficients(velocity, x, t, q)) {
            continue;
        }
        for (std::size_t s = 0; s < at.size(); ++s) {
            q[s] *= torque_scale * x[s];
            t[s] *= thrust_scale * x[s];
        }
        const auto newton = [&](const std::array<double, 3>& y) {
            const double d01 = (y[1] - y[0]) / (x[1] - x[0]);
            const double d12 = (y[2] - y[1]) / (x[2] - x[1]);
            return Quadratic{x[0], x[1], y[0], d01, (d12 - d01) / (x[2] - x[0])};
        };
        Stretch s{a, b, 0, 0, newton(q), newton(t)};
        s.qa = a * s.torque(a);
        s.qb = b * s.torque(b);
        // Rising through the samples and from the stretch before; where two stretches meet,
        // their two quadratics give the same torque to within rounding.
        const auto rising = [](double q0, double q1) { return q0 <= q1 + 1e-12 * std::abs(q1); };
        const bool rises = rising(s.qa, x[0] * q[0]) && rising(x[0] * q[0], x[1] * q[1]) &&
                           rising(x[1] * q[1], x[2] * q[2]) && rising(x[2] * q[2], s.qb) &&
                           (stretches_.empty() || rising(stretches_.back().qb, s.qa));
        rising_ = rising_ && rises;
        stretches_.push_back(s);
        ends_.push_back(b);
        end_torques_.push_back(s.qb);
    }
}

ThrottleMotor throttle_motor(const Motor& motor, const Supply& supply) {
    ThrottleMotor m;
    if (!supply.voltage) {
        return m;
    }
    m.source = true;
    m.kt = torque_constant(motor);
    m.i0 = motor.i0;
    const double resistance =
        motor.rm + supply.controller.resistance + supply.resistance / supply.controller.efficiency;
    m.per_speed = seconds_per_minute / motor.kv;
    m.per_torque = resistance / m.kt;
    m.offset = motor.i0 * resistance - *supply.voltage;
    return m;
}

FullThrottle ThrottleCurve::solve(const Motor& motor, const Supply& supply) {
    return solve(throttle_motor(motor, supply));
}

void ThrottleCurve::start(const ThrottleMotor& motor, Lane& lane) {
    lane = Lane{};
    if (!motor.source || stretches_.empty()) {
        return;
    }
    // h(n) = N / Kv + I R - U_oc with I = Q / Kt + I0: below 0 the motor still speeds up.
    const double per_speed = motor.per_speed;
    const double per_torque = motor.per_torque;
    const double offset = motor.offset;
    const auto h_of = [&](double n, double torque) {
        return per_speed * n + per_torque * torque + offset;
    };

    // The first stretch whose end reaches U_oc.
    std::size_t i = 0;
    const double* const b = ends_.data();
    const double* const qb = end_torques_.data();
    const auto below = [&](std::size_t k) { return h_of(b[k], qb[k]) < 0; };
    if (rising_) {
        // Motors in a list often differ little from one to the next: the search gallops
        // out from where the last answer lay, then halves the stretches it has bracketed.
        const std::size_t size = ends_.size();
        std::size_t first = 0;    // every stretch before it is below
        std::size_t last = size;  // it and every stretch after it reach U_oc
        const std::size_t start = std::min(hint_, size - 1);
        if (below(start)) {
            first = start + 1;
            for (std::size_t step = 1; first < size; step *= 2) {
                const std::size_t probe = std::min(start + step, size - 1);
                if (!below(probe)) {
                    last = probe;
                    break;
                }
                first = probe + 1;
            }
        } else {
            last = start;
            for (std::size_t step = 1; last > 0; step *= 2) {
                const std::size_t probe = start >= step ? start - step : 0;
                if (below(probe)) {
                    first = probe + 1;
                    break;
                }
                last = probe;
            }
        }
        i = first;
        std::size_t count = last - first;
        while (count > 0) {
            const std::size_t half = count / 2;
            const bool under = below(i + half);
            i = under ? i + half + 1 : i;
            count = under ? count - half - 1 : half;
        }
        hint_ = i;
    } else {
        while (i < ends_.size() && h_of(b[i], qb[i]) < 0) {
            ++i;
        }
    }
    if (i == stretches_.size()) {
        return;  // beyond the data or the limit
    }
    const Stretch& s = stretches_[i];
    const double low = s.a;
    const double high = s.b;
    const double h_low = h_of(low, s.qa);
    const double h_high = h_of(high, s.qb);
    if (!(h_low <= 0 && h_high >= 0)) {
        return;  // reached in a gap of the data, or below them
    }
    lane.stretch = &s;
    lane.per_speed = per_speed;
    lane.per_torque = per_torque;
    lane.offset = offset;
    lane.low = low;
    lane.high = high;
    lane.n = h_low == 0 ? low : h_high == 0 ? high : low - h_low * (high - low) / (h_high - h_low);
    lane.active = h_low != 0;
}

inline void ThrottleCurve::step(Lane& lane) {
    // Newton's steps, kept within the bracket by halving where a step would leave it. An
    // inactive lane keeps its figures: the step is worked out and dropped, so that lanes
    // side by side take it without branches.
    const Quadratic& torque = lane.stretch->torque;
    const double n = lane.n;
    const double f = lane.per_speed * n + lane.per_torque * (n * torque(n)) + lane.offset;
    // Where h is 0 the answer is found; below 0 the speed is a new lower end of the
    // bracket, else a new upper end.
    const bool zero = f == 0;
    const bool under = f < 0;
    const double low = under ? n : lane.low;
    const double high = under ? lane.high : n;
    const double slope = lane.per_speed + lane.per_torque * (torque(n) + n * torque.slope(n));
    const double newton = n - f / slope;
    const double next = newton > low && newton < high ? newton : low + (high - low) / 2;
    // Newton's error squares with each step: after a step of 1e-8 n the speed is good to
    // well within a double's precision.
    const bool converged = std::abs(next - n) <= 1e-8 * n;
    const bool moves = lane.active & !zero;
    lane.low = moves ? low : lane.low;
    lane.high = moves ? high : lane.high;
    lane.n = moves ? next : n;
    lane.active = moves & !converged;
}

// At most 100 of Newton's steps for one motor.
constexpr int most_steps = 100;

FullThrottle ThrottleCurve::solve(const ThrottleMotor& motor) {
    FullThrottle out;
    Lane lane;
    start(motor, lane);
    if (lane.stretch == nullptr) {
        return out;
    }
    for (int k = 0; k < most_steps && lane.active; ++k) {
        step(lane);
    }
    const Stretch& s = *lane.stretch;
    const double n = lane.n;
    out.found = true;
    out.rpm = seconds_per_minute * n;
    out.torque = n * s.torque(n);
    out.thrust = n * s.thrust(n);
    out.current = out.torque / motor.kt + motor.i0;
    return out;
}

void ThrottleCurve::thrusts(std::span<const ThrottleMotor> motors, std::span<double> thrust) {
    if (stretches_.empty()) {
        std::fill(thrust.begin(), thrust.end(), std::numeric_limits<double>::quiet_NaN());
        return;
    }
    // Eight motors at a time: their steps depend on nothing of each other, so the processor
    // overlaps them, where one motor's steps would each wait for the last. A lane without
    // an answer steps over the first stretch, inactive.
    constexpr std::size_t width = 8;
    std::array<Lane, width> lanes;
    std::array<bool, width> found{};
    for (std::size_t first = 0; first < motors.size(); first += width) {
        const std::size_t used = std::min(width, motors.size() - first);
        bool any = false;
        for (std::size_t l = 0; l < width; ++l) {
            Lane& lane = lanes[l];
            if (l < used) {
                start(motors[first + l], lane);
            } else {
                lane = Lane{};
            }
            found[l] = lane.stretch != nullptr;
            if (!found[l]) {
                lane.stretch = &stretches_.front();
                lane.active = false;
            }
            any = any || lane.active;
        }
        for (int k = 0; k < most_steps && any; ++k) {
            for (Lane& lane : lanes) {
                step(lane);
            }
            any = false;
            for (const Lane& lane : lanes) {
                any = any | lane.active;
            }
        }
        for (std::size_t l = 0; l < used; ++l) {
            const Lane& lane = lanes[l];
            thrust[first + l] = found[l] ? lane.n * lane.stretch->thrust(lane.n)
                                         : std::numeric_limits<double>::quiet_NaN();
        }
    }
}

}  // namespace quorrin
