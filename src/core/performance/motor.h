#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/performance/design_condition.h"

namespace quorrin {

// The nominal voltage of one lithium-polymer cell, V.
constexpr double lipo_cell_voltage = 3.7;

// A brushless DC motor by the three figures makers publish, and its current limit.
struct Motor {
    std::string name;
    double kv = 0;                      // RPM per volt, no load
    double rm = 0;                      // winding resistance, ohm
    double i0 = 0;                      // no-load current, A
    std::optional<double> max_current;  // A
};

// What drives the motor: a supply voltage and a battery capacity, each optional.
struct Supply {
    std::optional<double> voltage;       // V
    std::optional<double> capacity_mah;  // mAh
    double usable = 0.8;                 // fraction of the capacity that may be drawn
};

// A motor turning a propeller at its design-condition operating point.
struct Drive {
    bool valid = false;  // false when the propeller has no operating point
    double current = std::numeric_limits<double>::quiet_NaN();            // A
    double voltage = std::numeric_limits<double>::quiet_NaN();            // V needed
    double input_power = std::numeric_limits<double>::quiet_NaN();        // W
    double motor_efficiency = std::numeric_limits<double>::quiet_NaN();   // fraction
    double system_efficiency = std::numeric_limits<double>::quiet_NaN();  // fraction
    double throttle = std::numeric_limits<double>::quiet_NaN();   // fraction; with a voltage
    double endurance = std::numeric_limits<double>::quiet_NaN();  // minutes; with a capacity
    // Within the supply voltage and the current limit; true without a supply.
    bool feasible = false;
};

// The standard model: Kt = 60 / (2 pi Kv) N-m/A, I = Q / Kt + I0, U = N / Kv + I Rm,
// Pin = U I, motor efficiency = shaft power / Pin, system efficiency = propeller efficiency
// times motor efficiency. No controller losses and no battery sag.
Drive drive(const Motor& motor, const DesignResult& point, const Supply& supply);

// Whether the figures are usable: Kv > 0, Rm >= 0, I0 >= 0, a limit > 0, all finite. The
// message when not names the first bad figure; empty when usable.
std::string motor_problem(const Motor& motor);

// A motor list: a CSV file with the columns name, kv, rm, i0 and max_current (which may be
// empty) in any order, extra columns ignored. Throws CatalogueError naming the file and line
// for a missing column, a short row or a bad value.
std::vector<Motor> read_motor_list(const std::filesystem::path& path);

}  // namespace quorrin
