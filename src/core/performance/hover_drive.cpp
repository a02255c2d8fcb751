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
    const double per_torque = resistance / kt;               // V per N-m
    const double offset = motor.i0 * resistance - *supply.voltage;
    const double torque_scale = density * std::pow(D, 5) / (2 * std::numbers::pi);

    const double lowest = points.front().n / max_extrapolation;
    const double highest = points.back().n * max_extrapolation;
    // In each piece between the static points CP = a + b n (held beyond them, b = 0), so h is
    // a cubic; split at its turning points, each part is monotone and holds at most one
    // crossing.
    struct Line {
        double a, b;
    };
    const auto h = [&](const Line& cp, double n) {
        return per_speed * n + per_torque * torque_scale * n * n * (cp.a + cp.b * n) + offset;
    };
    const auto torque_at = [&](const Line& cp, double n) {
        return torque_scale * n * n * (cp.a + cp.b * n);
    };
    bool first = true;
    for (std::size_t i = 0; i <= points.size(); ++i) {
        // Piece i: below the slowest point (i = 0), between points i-1 and i, above the
        // fastest (i = points.size()).
        double left = i == 0 ? lowest : points[i - 1].n;
        double right = i == points.size() ? highest : points[i].n;
        Line cp{};
        if (i == 0) {
            cp = {points.front().CP, 0};
        } else if (i == points.size()) {
            cp = {points.back().CP, 0};
        } else {
            const StaticCoefficients& lo = points[i - 1];
            const StaticCoefficients& hi = points[i];
            cp.b = (hi.CP - lo.CP) / (hi.n - lo.n);
            cp.a = lo.CP - cp.b * lo.n;
        }
        if (!(right > left)) {
            continue;
        }
        // h'(n) = per_speed + per_torque s (2 a n + 3 b n^2): its roots inside the piece.
        std::array<double, 4> edges{left, right, right, right};
        std::size_t count = 2;
        const double c2 = 3 * cp.b * per_torque * torque_scale;
        const double c1 = 2 * cp.a * per_torque * torque_scale;
        if (c2 != 0) {
            const double discriminant = c1 * c1 - 4 * c2 * per_speed;
            if (discriminant > 0) {
                const double root = std::sqrt(discriminant);
                std::array<double, 2> turns{(-c1 - root) / (2 * c2), (-c1 + root) / (2 * c2)};
                std::sort(turns.begin(), turns.end());
                count = 1;
                for (const double t : turns) {
                    if (t > left && t < right) {
                        edges[count++] = t;
                    }
                }
                edges[count++] = right;
            }
        }
        for (std::size_t e = 0; e + 1 < count; ++e) {
            double low = edges[e];
            double high = edges[e + 1];
            const double h_low = h(cp, low);
            if (first && h_low > 0) {
                return out;  // full throttle lies below the slowest speed within the limit
            }
            first = false;
            if (h(cp, high) < 0) {
                continue;
            }
            // h(low) <= 0 <= h(high) on a monotone part: halves to the last bit.
            if (h_low == 0) {
                high = low;
            }
            while (true) {
                const double middle = low + (high - low) / 2;
                if (middle <= low || middle >= high) {
                    break;
                }
                (h(cp, middle) < 0 ? low : high) = middle;
            }
            out.found = true;
            out.rpm = seconds_per_minute * high;
            out.torque = torque_at(cp, high);
            out.thrust = solver.thrust_at(high, density);
            out.current = out.torque / kt + motor.i0;
            return out;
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
