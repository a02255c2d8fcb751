/*
 * Recomputes, for one propeller block, the measured row whose airspeed and thrust lie nearest a
 * design point. The search converts each row to SI units, scales thrust by the density ratio and
 * keeps the smallest plain distance, mixing newtons and m/s unweighted. The winner's figures are
 * then rounded and turned into text, ready to compare with displayed strings.
 */
#pragma once

// An independent, plainly written recomputation of the closest operating point, for
// checking what the window shows. Deliberately naive: one pass, no shared code with the
// program's own calculation apart from the table types.

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "core/catalogue/prop_tables.h"

namespace reference {

struct Result {
    std::string efficiency, rpm, torque;
    double V = 0, T = 0;
};

inline std::string shortest(double x) {
    if (std::isnan(x))
        return "nan";
    if (std::isinf(x))
        return x > 0 ? "inf" : "-inf";
    // Fixed notation of the largest or smallest double needs under 400 characters.
    char buffer[400];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed).ptr;
    std::string s(buffer, end);
    if (s.find('.') == std::string::npos)
        s += ".0";
    return s;
}

// Ties go to even in the default rounding mode: 0.0625 becomes 62.5, then 62, giving 0.062.
inline double r3(double x) {
    return std::nearbyint(x * 1000) / 1000;
}

// Nothing when the block has no row with a comparable distance.
inline std::optional<Result> closest(const quorrin::PropTables& t, std::size_t p, double T_design,
                                     double V_design, double rho) {
    const double rho_ref = 1.2267287671114326;
    // Block bounds are 1-based and inclusive: 11 to 20 become j = 10 up to, but excluding, 20.
    const long first = static_cast<long>(t.STARTNUM.values.at(p)) - 1;
    long last = static_cast<long>(t.ENDNUM.values.at(p));
    last = std::min<long>(last, static_cast<long>(t.V.size()));
    std::optional<Result> best;
    double best_distance = 0;
    for (long j = std::max(first, 0L); j < last; ++j) {
        const auto k = static_cast<std::size_t>(j);
        const double v = 0.44704 * t.V.values[k];
        const double thrust = (rho * ((t.EFF.values[k] * (745.7 * t.HP.values[k])) / v)) / rho_ref;
        const double omega = (2 * std::numbers::pi) * (t.RPM.values[k] / 60);
        const double torque = ((thrust * v) / t.EFF.values[k]) / omega;
        const double a = thrust - T_design;
        const double b = v - V_design;
        const double distance = std::sqrt(a * a + b * b);
        // Zero airspeed with zero efficiency gives 0/0, for example.
        if (std::isnan(distance))
            continue;
        // Strict comparison keeps the earlier row on a tie.
        if (!best || distance < best_distance) {
            best_distance = distance;
            Result r;
            r.V = v;
            r.T = thrust;
            r.efficiency = shortest(r3(t.EFF.values[k] * 100));
            // Whole-number columns print without ".0": 15900, not 15900.0.
            if (t.RPM.whole) {
                char digits[400];
                auto end = std::to_chars(digits, digits + sizeof digits, t.RPM.values[k],
                                         std::chars_format::fixed)
                               .ptr;
                r.rpm.assign(digits, end);
            } else {
                r.rpm = shortest(r3(t.RPM.values[k]));
            }
            r.torque = shortest(r3(torque));
            best = r;
        }
    }
    return best;
}

}  // namespace reference
