#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "core/performance/design_condition.h"
#include "core/units.h"

namespace quorrin {

// One lithium-polymer cell: its nominal open-circuit voltage (the mean over a discharge, by
// which packs are sold), its voltage at full charge, and a typical internal resistance of a
// small pack's cell.
constexpr double lipo_cell_voltage = 3.7;       // V
constexpr double lipo_full_cell_voltage = 4.2;  // V
constexpr double lipo_cell_resistance = 0.005;  // ohm

// A brushless DC motor by the three figures makers publish, and its current limit.
struct Motor {
    std::string name;
    double kv = 0;                      // RPM per volt, no load
    double rm = 0;                      // winding resistance, ohm
    double i0 = 0;                      // no-load current, A
    std::optional<double> max_current;  // A
};

// The speed controller between the source and the motor: it chops the source's voltage
// down to what the motor needs, losing a share of its input power and dropping a voltage
// across its own resistance.
struct Controller {
    double efficiency = 0.95;  // output power over input power
    double resistance = 0;     // ohm, in series with the motor
};

// A battery of cells in series, as it is sold and measured.
struct Battery {
    std::size_t cells = 0;
    double cell_voltage = lipo_cell_voltage;        // open-circuit V of one cell
    double cell_resistance = lipo_cell_resistance;  // ohm per cell
    std::optional<double> pack_resistance;          // ohm of the whole pack, instead
    std::optional<double> max_current;              // A the pack may give
    std::optional<double> c_rating;                 // its current limit in capacities an hour
};

// What drives the controller: a source of an open-circuit voltage behind an internal
// resistance (a battery; an ideal supply has none), its capacity and current limit, each
// optional, and the controller itself.
struct Supply {
    std::optional<double> voltage;       // open-circuit V; none: no source
    double resistance = 0;               // ohm
    std::optional<double> max_current;   // A the source may give
    std::optional<double> capacity_mah;  // mAh
    double usable = 0.8;                 // fraction of the capacity that may be drawn
    Controller controller;
};

// The supply of a battery: S cells of their open-circuit voltage in series, the pack's
// resistance (S times a cell's unless the pack's is given), and its current limit (given,
// or the C-rating times the capacity in Ah; the lower of both when both are given).
Supply battery_supply(const Battery& battery, std::optional<double> capacity_mah,
                      double usable = 0.8, Controller controller = {});

// What makes a drive infeasible, the first of them in this order.
enum class DriveLimit {
    none,             // feasible
    battery_power,    // the source cannot deliver the controller's input power at all
    voltage,          // the controller needs more than the source gives under load
    motor_current,    // above the motor's maximum current
    battery_current,  // above the source's maximum current
};

// The name of a limit as the outputs write it: "", "battery-power", "voltage",
// "motor-current", "battery-current".
std::string_view drive_limit_name(DriveLimit limit);

// A motor turning a propeller at its design-condition operating point, fed through the
// controller from the supply.
struct Drive {
    bool valid = false;  // false when the propeller has no operating point
    double current = std::numeric_limits<double>::quiet_NaN();           // motor A
    double voltage = std::numeric_limits<double>::quiet_NaN();           // motor V needed
    double input_power = std::numeric_limits<double>::quiet_NaN();       // motor W, U I
    double motor_efficiency = std::numeric_limits<double>::quiet_NaN();  // fraction
    // The controller's output voltage, U + I R_esc, and its input power, which the
    // source delivers.
    double controller_voltage = std::numeric_limits<double>::quiet_NaN();  // V
    double battery_power = std::numeric_limits<double>::quiet_NaN();       // W
    // With a source: its current and its voltage under that load.
    double battery_current = std::numeric_limits<double>::quiet_NaN();  // A
    double battery_voltage = std::numeric_limits<double>::quiet_NaN();  // V
    // Thrust power over the controller's input power.
    double system_efficiency = std::numeric_limits<double>::quiet_NaN();  // fraction
    double throttle = std::numeric_limits<double>::quiet_NaN();           // fraction; with a source
    double endurance = std::numeric_limits<double>::quiet_NaN();  // minutes; feasible, capacity
    // Within every limit; true without a source, which sets none of them.
    bool feasible = false;
    DriveLimit limit = DriveLimit::none;
};

// The motor (Kt = 60 / (2 pi Kv) N-m/A, I = Q / Kt + I0, U = N / Kv + I Rm), the
// controller (output U + I R_esc, input power P_b = (U + I R_esc) I / eta) and the source
// (U_b = U_oc - I_b R_b with I_b = P_b / U_b: the smaller root of
// R_b I_b^2 - U_oc I_b + P_b = 0; no real root, the source cannot deliver P_b). Throttle =
// (U + I R_esc) / U_b; endurance = capacity x usable / I_b.
Drive drive(const Motor& motor, const DesignResult& point, const Supply& supply);

// The motor's torque constant, Kt = 60 / (2 pi Kv) N-m/A.
inline double torque_constant(const Motor& motor) {
    return seconds_per_minute / (2 * std::numbers::pi * motor.kv);
}

// drive() with the motor's torque constant kt given. Inline, so that a ranking of many
// pairs computes Kt once a motor and, of the figures, only those it reads.
inline Drive drive(const Motor& motor, double kt, const DesignResult& point, const Supply& supply) {
    Drive d;
    if (point.status == DesignStatus::none) {
        return d;
    }
    d.valid = true;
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
        constexpr double milliamp_hours_per_amp_minute = milliamps_per_amp / seconds_per_minute;
        d.endurance = *supply.capacity_mah * supply.usable / d.battery_current /
                      milliamp_hours_per_amp_minute;
    }
    return d;
}

// Why an infeasible drive is so, with its figures: "needs 14.2 V, the battery gives 10.9 V
// under load", "motor current 41 A above its 30 A", "battery current 95 A above its 88 A",
// "battery cannot deliver 412 W"; empty for a feasible one.
std::string drive_limit_text(const Drive& drive, const Motor& motor, const Supply& supply);

// Whether the figures are usable: Kv > 0, Rm >= 0, I0 >= 0, a limit > 0, all finite. The
// message when not names the first bad figure; empty when usable.
std::string motor_problem(const Motor& motor);

}  // namespace quorrin
