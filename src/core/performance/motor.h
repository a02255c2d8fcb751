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

// A supply as drive_figures() reads it, worked out once for many pairs.
struct DriveTerms {
    double open_voltage = 0;                                       // V, U_oc
    double resistance = 0;                                         // ohm, R_b
    double esc_resistance = 0;                                     // ohm, R_esc
    double esc_efficiency = 1;                                     // eta
    double max_current = std::numeric_limits<double>::infinity();  // A; infinite: no limit
};

inline DriveTerms drive_terms(const Supply& supply) {
    DriveTerms t;
    t.open_voltage = supply.voltage.value_or(0);
    t.resistance = supply.resistance;
    t.esc_resistance = supply.controller.resistance;
    t.esc_efficiency = supply.controller.efficiency;
    t.max_current = supply.max_current.value_or(std::numeric_limits<double>::infinity());
    return t;
}

// The figures of drive() that the order of many pairs reads, by its rule, for a motor's
// figures (Kt worked out, its current limit infinite where it has none) at an operating point
// (its torque N-m, its RPM, and its thrust power, the propeller's efficiency times its
// shaft power). Without branches, so that a loop over many motors runs it several motors
// at a time; with_source: the supply has a source (without, only the motor's and the
// controller's figures are set and the drive is within every limit).
struct DriveFigures {
    double current = std::numeric_limits<double>::quiet_NaN();
    double voltage = std::numeric_limits<double>::quiet_NaN();
    double controller_voltage = std::numeric_limits<double>::quiet_NaN();
    double battery_power = std::numeric_limits<double>::quiet_NaN();
    double system_efficiency = std::numeric_limits<double>::quiet_NaN();
    double battery_current = std::numeric_limits<double>::quiet_NaN();
    double battery_voltage = std::numeric_limits<double>::quiet_NaN();
    double throttle = std::numeric_limits<double>::quiet_NaN();
    // Each limit the drive is beyond.
    bool cannot_deliver = false;
    bool above_voltage = false;
    bool above_motor_current = false;
    bool above_battery_current = false;

    bool feasible() const {
        return !(cannot_deliver | above_voltage | above_motor_current | above_battery_current);
    }
    // The first of them in DriveLimit's order.
    DriveLimit limit() const {
        return cannot_deliver          ? DriveLimit::battery_power
               : above_voltage         ? DriveLimit::voltage
               : above_motor_current   ? DriveLimit::motor_current
               : above_battery_current ? DriveLimit::battery_current
                                       : DriveLimit::none;
    }
};

template <bool with_source>
inline DriveFigures drive_figures(double torque, double rpm, double thrust_power, double kt,
                                  double kv, double rm, double i0, double motor_max_current,
                                  const DriveTerms& terms) {
    DriveFigures d;
    d.current = torque / kt + i0;
    d.voltage = rpm / kv + d.current * rm;
    d.controller_voltage = d.voltage + d.current * terms.esc_resistance;
    d.battery_power = d.controller_voltage * d.current / terms.esc_efficiency;
    // Thrust power T V is the propeller's efficiency times its shaft power.
    d.system_efficiency = thrust_power / d.battery_power;
    if constexpr (with_source) {
        const double U_oc = terms.open_voltage;
        const double R_b = terms.resistance;
        const double discriminant = U_oc * U_oc - 4 * R_b * d.battery_power;
        // The smaller root without the cancellation of U_oc - sqrt(...): also exact for
        // R_b = 0, where it is P_b / U_oc. No real root: no current, voltage or throttle.
        d.cannot_deliver = discriminant < 0;
        const double root = 2 * d.battery_power / (U_oc + std::sqrt(discriminant));
        d.battery_current = d.cannot_deliver ? std::numeric_limits<double>::quiet_NaN() : root;
        d.battery_voltage = U_oc - d.battery_current * R_b;
        d.throttle = d.controller_voltage / d.battery_voltage;
        // Not-a-number is beyond a limit as much as a figure above it is. An infinite limit
        // is beyond only for a current that is not a number, whose throttle is not one
        // either: beyond the voltage first, as without the limit.
        d.above_voltage = !(d.throttle <= 1);
        d.above_motor_current = !(d.current <= motor_max_current);
        d.above_battery_current = !(d.battery_current <= terms.max_current);
    }
    return d;
}

// drive() with the motor's torque constant kt given. Inline, so that a ranking of many
// pairs computes Kt once a motor.
inline Drive drive(const Motor& motor, double kt, const DesignResult& point, const Supply& supply) {
    Drive d;
    if (point.status == DesignStatus::none) {
        return d;
    }
    d.valid = true;
    const DriveTerms terms = drive_terms(supply);
    const double thrust_power = point.efficiency * point.power;
    const double max_current = motor.max_current.value_or(std::numeric_limits<double>::infinity());
    const DriveFigures f =
        supply.voltage ? drive_figures<true>(point.torque, point.rpm, thrust_power, kt, motor.kv,
                                             motor.rm, motor.i0, max_current, terms)
                       : drive_figures<false>(point.torque, point.rpm, thrust_power, kt, motor.kv,
                                              motor.rm, motor.i0, max_current, terms);
    d.current = f.current;
    d.voltage = f.voltage;
    d.input_power = d.voltage * d.current;
    d.motor_efficiency = point.power / d.input_power;
    d.controller_voltage = f.controller_voltage;
    d.battery_power = f.battery_power;
    d.system_efficiency = f.system_efficiency;
    d.battery_current = f.battery_current;
    d.battery_voltage = f.battery_voltage;
    d.throttle = f.throttle;
    d.limit = f.limit();
    // Without a source nothing limits the drive: the order counts it as feasible.
    d.feasible = f.feasible();
    if (d.feasible && supply.voltage && supply.capacity_mah) {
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
