#include "core/performance/motor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/number_text.h"
#include "core/units.h"

namespace quorrin {

namespace {

constexpr double milliamp_hours_per_amp_minute = milliamps_per_amp / seconds_per_minute;

}  // namespace

Supply battery_supply(const Battery& battery, std::optional<double> capacity_mah, double usable,
                      Controller controller) {
    Supply supply;
    const auto cells = static_cast<double>(battery.cells);
    supply.voltage = cells * battery.cell_voltage;
    supply.resistance =
        battery.pack_resistance ? *battery.pack_resistance : cells * battery.cell_resistance;
    supply.max_current = battery.max_current;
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
    return "";
}

Drive drive(const Motor& motor, const DesignResult& point, const Supply& supply) {
    Drive d;
    if (point.status == DesignStatus::none) {
        return d;
    }
    d.valid = true;
    const double kt = seconds_per_minute / (2 * std::numbers::pi * motor.kv);  // N-m/A
    d.current = point.torque / kt + motor.i0;
    d.voltage = point.rpm / motor.kv + d.current * motor.rm;
    d.input_power = d.voltage * d.current;
    d.motor_efficiency = point.power / d.input_power;
    d.controller_voltage = d.voltage + d.current * supply.controller.resistance;
    d.battery_power = d.controller_voltage * d.current / supply.controller.efficiency;
    // Thrust power T V is the propeller's efficiency times its shaft power.
    d.system_efficiency = point.efficiency * point.power / d.battery_power;
    // Without a source nothing limits the drive: the order counts it as feasible.
    d.feasible = true;
    if (!supply.voltage) {
        return d;
    }
    {
        const double U_oc = *supply.voltage;
        const double R_b = supply.resistance;
        const double discriminant = U_oc * U_oc - 4 * R_b * d.battery_power;
        if (discriminant < 0) {
            d.feasible = false;
            d.limit = DriveLimit::battery_power;
        } else {
            // The smaller root without the cancellation of U_oc - sqrt(...): also exact
            // for R_b = 0, where it is P_b / U_oc.
            d.battery_current = 2 * d.battery_power / (U_oc + std::sqrt(discriminant));
            d.battery_voltage = U_oc - d.battery_current * R_b;
            d.throttle = d.controller_voltage / d.battery_voltage;
            if (!(d.throttle <= 1)) {
                d.limit = DriveLimit::voltage;
            }
        }
    }
    if (d.limit == DriveLimit::none && motor.max_current && !(d.current <= *motor.max_current)) {
        d.limit = DriveLimit::motor_current;
    }
    if (d.limit == DriveLimit::none && supply.max_current &&
        !(d.battery_current <= *supply.max_current)) {
        d.limit = DriveLimit::battery_current;
    }
    d.feasible = d.limit == DriveLimit::none;
    if (d.feasible && supply.capacity_mah) {
        d.endurance = *supply.capacity_mah * supply.usable / d.battery_current /
                      milliamp_hours_per_amp_minute;
    }
    return d;
}

std::string drive_limit_text(const Drive& drive, const Motor& motor, const Supply& supply) {
    // Three significant digits, a whole number without its point: 14.2, 41, 412.
    const auto figure = [](double x) {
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
