#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorrin {

// The columns of a test-stand or tunnel export that the importer understands. A column is
// found by its header: a name (compared without case, with '_', '-' and '.' read as
// blanks) and the unit in parentheses or brackets after it: "Airspeed (m/s)",
// "Thrust [kgf]", "Torque (N·m)", "Motor Optical Speed (RPM)".
enum class StandQuantity {
    Airspeed,     // m/s
    Rotation,     // revolutions per minute
    Thrust,       // N
    Torque,       // N·m
    Power,        // shaft power, W
    Efficiency,   // fraction
    Propeller,    // "12x6" labels, no unit
    Temperature,  // K
    Pressure,     // Pa
    Density,      // kg/m^3 (the last: the reader counts the quantities by it)
};

// A header name as headers are compared: lower case, '_', '-', '.' and tabs read as blanks,
// blanks collapsed and trimmed ("Max_Current " and "max current" alike).
std::string stand_header_name_key(std::string_view name);

// A header split into its name and unit: "Thrust [kgf]" gives "Thrust" and "kgf".
struct StandHeader {
    std::string name;
    std::string unit;
    bool has_unit = false;
};
StandHeader split_stand_header(std::string_view header);

// The quantity a header name stands for, and its rank among the names of that quantity
// (0 the first choice; when several columns hold one quantity the lowest rank is used:
// an optical speed over an electrical one, torque names before power ones).
struct StandColumnKind {
    StandQuantity quantity;
    int rank;
};
std::optional<StandColumnKind> stand_column_kind(const StandHeader& header);

// A unit as the linear map to the quantity's own unit: own = value * factor + offset.
struct StandUnit {
    double factor = 1;
    double offset = 0;
};
// The unit of the header for its quantity; empty when the unit is not one of the accepted
// ones (a header without a unit counts as its quantity's unitless form, where it has one:
// "RPM", an efficiency fraction, a propeller label).
std::optional<StandUnit> stand_unit(StandQuantity quantity, const StandHeader& header);

// Whether the header names a motor's electrical speed ("Motor Electrical Speed (RPM)"):
// the magnets' field turns pole pairs times faster than the shaft, so it gives the
// propeller's speed only with the motor's pole count.
bool stand_electrical_speed(const StandHeader& header);

// Whether the header's unit is thrust per power (gf/W, kgf/W, g/W, N/W): specific thrust,
// which some stand software heads "efficiency" but which is no propeller efficiency.
bool stand_specific_thrust(const StandHeader& header);

// For messages: what a quantity is called, its accepted header names and units.
std::string stand_quantity_label(StandQuantity quantity);
std::string stand_accepted_names(StandQuantity quantity);
std::string stand_accepted_units(StandQuantity quantity);

}  // namespace quorrin
