#include "core/performance/hover_drive.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "core/units.h"

namespace quorrin {

Supply shared_supply(const Supply& supply, std::size_t rotors) {
    Supply share = supply;
    const auto k = static_cast<double>(std::max<std::size_t>(rotors, 1));
    share.resistance *= k;
    if (share.max_current) {
        *share.max_current /= k;
    }
    if (share.capacity_mah) {
        *share.capacity_mah /= k;
    }
    return share;
}

double hover_system_efficiency(double rotor_thrust, double density, double diameter_m,
                               double battery_power_per_rotor) {
    return ideal_hover_power(rotor_thrust, density, diameter_m) / battery_power_per_rotor;
}

FullThrottle hover_full_throttle(const HoverSolver& solver, double density, const Motor& motor,
                                 const Supply& supply, double max_extrapolation) {
    FullThrottle out;
    const std::span<const StaticCoefficients> points = solver.points();
    if (!supply.voltage || points.size() < 2 || !(density > 0) || !(max_extrapolation >= 1) ||
        !(motor.kv > 0)) {
        return out;
    }
    const double D = solver.diameter();
    const double kt = seconds_per_minute / (2 * std::numbers::pi * motor.kv);  // N-m/A
    const double resistance =
        motor.rm + supply.controller.resistance + supply.resistance / supply.controller.efficiency;
    // h(n) = N / Kv + I R - U_oc with I = Q / Kt + I0 and Q = s n^2 CP(n): below 0 the motor
    // still speeds up.
    const double per_speed = seconds_per_minute / motor.kv;  // V per revolution a second
    const double torque_scale = density * D * D * D * D * D / (2 * std::numbers::pi);
    const double per_cp = resistance / kt * torque_scale;  // V per unit of n^2 CP
    const double offset = motor.i0 * resistance - *supply.voltage;
    const double lowest = points.front().n / max_extrapolation;
    const double highest = points.back().n * max_extrapolation;

    // Piece i of the speeds: below the slowest point (i = 0), between points i-1 and i, above
    // the fastest (i = points.size()); in each CP = a + b n (held beyond the points, b = 0),
    // so h is a cubic there.
    struct Piece {
        double left, right, a, b;
        double h(double n, double per_speed, double per_cp, double offset) const {
            return per_speed * n + per_cp * n * n * (a + b * n) + offset;
        }
    };
    const auto piece = [&](std::size_t i) {
        if (i == 0) {
            return Piece{lowest, points.front().n, points.front().CP, 0};
        }
        if (i == points.size()) {
            return Piece{points.back().n, highest, points.back().CP, 0};
        }
        const StaticCoefficients& lo = points[i - 1];
        const StaticCoefficients& hi = points[i];
        const double b = (hi.CP - lo.CP) / (hi.n - lo.n);
        return Piece{lo.n, hi.n, lo.CP - b * lo.n, b};
    };
    const auto h = [&](const Piece& p, double n) { return p.h(n, per_speed, per_cp, offset); };
    // The crossing in [low, high] of a part of a piece where h rises, h(low) <= 0 <= h(high):
    // Newton's steps, kept within the bracket by halving where a step would leave it.
    const auto found = [&](const Piece& p, double low, double high) {
        double n = low + (high - low) / 2;
        for (int step = 0; step < 200; ++step) {
            const double f = h(p, n);
            if (f == 0) {
                break;
            }
            (f < 0 ? low : high) = n;
            const double slope = per_speed + per_cp * n * (2 * p.a + 3 * p.b * n);
            double next = n - f / slope;
            if (!(next > low && next < high)) {
                next = low + (high - low) / 2;
            }
            // Newton's error squares with each step: after a step of 1e-10 n the speed is good
            // to a double's precision.
            const bool converged = std::abs(next - n) <= 1e-10 * n;
            n = next;
            if (converged) {
                break;
            }
        }
        out.found = true;
        out.rpm = seconds_per_minute * n;
        out.torque = torque_scale * n * n * (p.a + p.b * n);
        out.thrust = solver.thrust_at(n, density);
        out.current = out.torque / kt + motor.i0;
        return out;
    };

    const Piece first = piece(0);
    if (h(first, first.right > first.left ? first.left : points.front().n) > 0) {
        return out;  // full throttle lies below the slowest speed within the limit
    }
    if (solver.torque_rises()) {
        // h rises with the speed throughout: the crossing lies in the first piece whose upper
        // end reaches 0, found by halving the points.
        const auto at = std::partition_point(
            points.begin(), points.end(), [&](const StaticCoefficients& point) {
                return per_speed * point.n + per_cp * point.n * point.n * point.CP + offset < 0;
            });
        const Piece p = piece(static_cast<std::size_t>(at - points.begin()));
        if (!(p.right > p.left) || h(p, p.right) < 0) {
            return out;  // beyond the fastest speed within the limit
        }
        return found(p, p.left, p.right);
    }
    // Otherwise piece by piece, each split at the turning points of h, where h'(n) =
    // per_speed + per_cp (2 a n + 3 b n^2) = 0, into parts of one direction.
    for (std::size_t i = 0; i <= points.size(); ++i) {
        const Piece p = piece(i);
        if (!(p.right > p.left)) {
            continue;
        }
        std::array<double, 4> edges{p.left, p.right, p.right, p.right};
        std::size_t count = 2;
        const double c2 = 3 * p.b * per_cp;
        const double c1 = 2 * p.a * per_cp;
        const double discriminant = c1 * c1 - 4 * c2 * per_speed;
        if (c2 != 0 && discriminant > 0) {
            const double root = std::sqrt(discriminant);
            std::array<double, 2> turns{(-c1 - root) / (2 * c2), (-c1 + root) / (2 * c2)};
            std::sort(turns.begin(), turns.end());
            count = 1;
            for (const double t : turns) {
                if (t > p.left && t < p.right) {
                    edges[count++] = t;
                }
            }
            edges[count++] = p.right;
        }
        for (std::size_t e = 0; e + 1 < count; ++e) {
            if (h(p, edges[e + 1]) >= 0) {
                // Every part before ended below 0, so h(edges[e]) <= 0 here.
                return found(p, edges[e], edges[e + 1]);
            }
        }
    }
    return out;  // beyond the fastest speed within the limit
}

HoverDrive hover_drive(const HoverSolver& solver, const DesignResult& point, double rotor_thrust,
                       double density, const Motor& motor, const Supply& supply, std::size_t rotors,
                       double max_extrapolation) {
    HoverDrive out;
    if (point.status == DesignStatus::none) {
        return out;
    }
    const auto k = static_cast<double>(std::max<std::size_t>(rotors, 1));
    const Supply share = shared_supply(supply, rotors);
    Drive& d = out.drive;
    d = drive(motor, point, share);
    d.system_efficiency =
        hover_system_efficiency(rotor_thrust, density, solver.diameter(), d.battery_power);
    d.battery_power *= k;
    d.battery_current *= k;
    if (supply.voltage) {
        out.full_throttle = hover_full_throttle(solver, density, motor, share, max_extrapolation);
    }
    return out;
}

}  // namespace quorrin
