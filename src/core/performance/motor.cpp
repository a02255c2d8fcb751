/*
 * Describes a battery as the Supply that drives draw from, puts drive limits into words and checks
 * a motor's figures. The electrical calculation itself is inline in the header; the drive() here
 * only adds the torque constant. That constant divides by Kv, so a motor should pass motor_problem
 * before it is used.
 */
#include "core/performance/motor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/number_text.h"
#include "core/units.h"

namespace quorrin {

// Four cells of 3.7 V and 0.005 ohm make a source of 14.8 V behind 0.02 ohm.
Supply battery_supply(const Battery& battery, std::optional<double> capacity_mah, double usable,
                      Controller controller) {
    Supply supply;
    const auto cells = static_cast<double>(battery.cells);
    supply.voltage = cells * battery.cell_voltage;
    supply.resistance =
        battery.pack_resistance ? *battery.pack_resistance : cells * battery.cell_resistance;
    supply.max_current = battery.max_current;
    // A C-rating needs a capacity to become a current and is ignored without one. 20 C on 5000 mAh
    // is 100 A; with a stated maximum of 80 A the limit is 80 A.
    if (battery.c_rating && capacity_mah) {
        const double rated = *battery.c_rating * *capacity_mah / milliamps_per_amp;
        supply.max_current = supply.max_current ? std::min(*supply.max_current, rated) : rated;
    }
    supply.capacity_mah = capacity_mah;
    supply.usable = usable;
    supply.controller = controller;
    return supply;
}

std::string_view drive_limit_name(DriveLimit limit) {
    switch (limit) {
        case DriveLimit::none:
            return "";
        case DriveLimit::battery_power:
            return "battery-power";
        case DriveLimit::voltage:
            return "voltage";
        case DriveLimit::motor_current:
            return "motor-current";
        case DriveLimit::battery_current:
            return "battery-current";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

// Works out Kt on every call; a loop over many points of one motor can pass it to the other
// overload.
Drive drive(const Motor& motor, const DesignResult& point, const Supply& supply) {
    return drive(motor, torque_constant(motor), point, supply);
}

// Pass the motor and supply the drive was computed with, since the limits quoted are read from
// them.
std::string drive_limit_text(const Drive& drive, const Motor& motor, const Supply& supply) {
    // Three significant digits, a whole number without its point: 14.2, 41, 412.
    const auto figure = [](double x) {
        // Rounding comes before the whole-number test, so 40.96 becomes 41 and prints without a
        // point.
        const double r = round_to_significant(x, 3);
        return r == std::trunc(r) ? whole_text(r) : double_text(r);
    };
    switch (drive.limit) {
        case DriveLimit::none:
            return {};
        case DriveLimit::battery_power:
            return "battery cannot deliver " + figure(drive.battery_power) + " W";
        case DriveLimit::voltage:
            return "needs " + figure(drive.controller_voltage) + " V, the " +
                   (supply.resistance > 0
                        ? "battery gives " + figure(drive.battery_voltage) + " V under load"
                        : "supply gives " + figure(drive.battery_voltage) + " V");
        case DriveLimit::motor_current:
            return "motor current " + figure(drive.current) + " A above its " +
                   figure(motor.max_current.value_or(0)) + " A";
        case DriveLimit::battery_current:
            return "battery current " + figure(drive.battery_current) + " A above its " +
                   figure(supply.max_current.value_or(0)) + " A";
    }
    return {};
}

// Finiteness is tested separately because infinity passes the range tests and a not-a-number
// passes the below-zero ones.
std::string motor_problem(const Motor& motor) {
    const auto finite = [](double x) { return std::isfinite(x); };
    if (!finite(motor.kv) || !(motor.kv > 0)) {
        return "Kv " + double_text(motor.kv) + " is not a positive number";
    }
    if (!finite(motor.rm) || motor.rm < 0) {
        return "Rm " + double_text(motor.rm) + " is not a number of 0 or more";
    }
    if (!finite(motor.i0) || motor.i0 < 0) {
        return "I0 " + double_text(motor.i0) + " is not a number of 0 or more";
    }
    if (motor.max_current && (!finite(*motor.max_current) || !(*motor.max_current > 0))) {
        return "the maximum current " + double_text(*motor.max_current) +
               " is not a positive number";
    }
    return {};
}

}  // namespace quorrin
