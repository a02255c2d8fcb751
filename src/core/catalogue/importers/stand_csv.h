#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue/importers/csv.h"
#include "core/catalogue/static_sheets.h"

namespace quorrin {

// The inputs of a test-stand import besides its files, each optional.
struct StandOptions {
    std::optional<double> diameter;  // inches; with pitch, names the propeller of every row
    std::string pitch;
    std::optional<double> density;  // kg/m^3 of the test, over any density columns
    std::optional<int> poles;       // the motor's magnet poles, for an electrical speed column

    // How messages, notes and the SOURCE text name these inputs: plain words here; a front
    // end gives its own (the tool its options).
    struct Names {
        std::string diameter = "diameter";
        std::string pitch = "pitch";
        std::string density = "density";
        std::string poles = "poles";
    } names;
};

// A propeller as a stand file names it: "APC 9x4.5E" has diameter 9, pitch text "4.5"
// and variant "APC E" (the text around the size).
struct StandPropeller {
    double diameter = 0;  // inches
    std::string pitch;    // text
    std::string variant;
    std::string family;  // the make, named after the pitch ("apc"); empty for stand files
    bool operator==(const StandPropeller&) const = default;
};

// A hash of a propeller for hash lookups, consistent with its ==.
struct StandPropellerHash {
    std::size_t operator()(const StandPropeller& propeller) const;
};

// Reads "DxP" in inches with optional text around it: "12x6", "9x4.5E", "APC 10 X 7".
// The pitch text is the pitch's shortest decimal ("6", "4.5"). Empty when the text holds
// no such size or the diameter is not above 0.
std::optional<StandPropeller> parse_stand_propeller(const std::string& label);

// One measured point in catalogue units, stored for the reference density: the window,
// given the test's density, shows the measured thrust at the measured airspeed.
struct StandPoint {
    double v_mph = 0;
    double rpm = 0;
    double hp = 0;
    double eff = 0;
    bool operator==(const StandPoint&) const = default;
    auto operator<=>(const StandPoint&) const = default;
};

struct StandFileResult {
    std::size_t rows = 0;  // data rows read
    // The file's propellers in order of first appearance, each with its points in row order.
    std::vector<std::pair<StandPropeller, std::vector<StandPoint>>> propellers;
    // The file's propellers with static points (airspeed 0), the same way; thrust and shaft
    // power at the reference density.
    std::vector<std::pair<StandPropeller, std::vector<StaticPoint>>> static_points;
    std::map<std::string, std::size_t> dropped;  // rows left out, by reason
    std::vector<std::string> unused_columns;     // headers of the columns not used
    std::vector<std::string> notes;              // columns read in a way worth telling
    std::string density_source;                  // where the test density came from
};

// Reads one test-stand or tunnel export: one row per measured point, columns found by
// their headers (see stand_columns.h). Needed: airspeed, rotation speed, thrust and one
// of torque, shaft power or efficiency, and the propeller from a column or the options.
// Efficiency, when not given, is T·V/P with P = 2π·n·Q (or the power column).
//
// The window computes thrust as T = EFF·745.7·HP/(k·V)·rho/rho_ref (k the metres per
// second in a mile per hour) and torque as
// 745.7·HP·rho/rho_ref/ω. With the test's density rho, airspeed v, rotation n, thrust T,
// efficiency η and shaft power P, the point is stored as
//   V = v/k,  RPM = n,  EFF = η,  HP = T·v/(η·745.7)·rho_ref/rho
// (HP = P/745.7·rho_ref/rho when η is T·v/P): the power the propeller takes at the same
// speeds in air of the reference density, since thrust and power both scale with density.
// Entering the test density in the window then gives back T, v, η and, with η = T·v/P,
// the measured torque.
//
// The rotation speed is the first speed column (optical before the others) with a value
// other than 0; a motor's electrical speed only with options.poles (mechanical speed =
// electrical x 2 / poles), and refused with a message naming it when it is the only one
// with values. A column of thrust per power (gf/W, ...) is no efficiency: left out with a
// note.
//
// A row at airspeed 0, and every row of a file without airspeed column (a static test), is
// a static point: thrust above 0, RPM above 0 and the torque, shaft power = |Q|·2π·n, thrust
// and power scaled to the reference density. The torque's sign depends on how the stand is
// mounted: its magnitude is used where every loaded static row has the same sign; both
// signs are refused naming the lines. A static test without torque column is refused; in a
// file with forward-flight rows, airspeed-0 rows without a torque column are dropped.
//
// Rows at an airspeed below 0, forward-flight rows whose RPM, thrust, power or efficiency is
// 0 or below, and rows with an empty field in a column used are dropped and counted.
// Throws CatalogueError naming the file, line and column for a missing required column,
// an unknown unit, a field that is not a number, or a propeller label that is no size.
StandFileResult read_stand_csv(const CsvTable& table, const StandOptions& options);

}  // namespace quorrin
