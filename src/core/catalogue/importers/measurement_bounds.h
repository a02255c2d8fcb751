// The largest magnitudes a measurement of a propeller can have, one per quantity in SI units,
// for the importers whose files give their values in units of their own (a thrust stand's
// gf, mW or km/h, the exported tables' mph and horsepower): a value is converted first and
// then held to its quantity's bound, so a real measurement in a small unit is never refused
// for its large number while a damaged one is refused at its line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/catalogue/importers/text_lines.h"

namespace quorrin {

struct MeasurementBound {
    double most;       // the largest magnitude, in unit
    const char* unit;  // the SI unit, for messages
};

// Each bound lies far above what any propeller, aircraft or marine, has been measured at,
// yet low enough that every airspeed, power and efficiency computed from bounded inputs stays
// a finite number:
// - airspeed 1,000 m/s, about Mach 3: propellers lose their thrust below Mach 1 at the tip and
//   the fastest propeller aircraft fly near 240 m/s;
// - rotation 1,000,000 RPM: the smallest model propellers on stands turn below 100,000 RPM;
// - thrust 100,000,000 N: the largest ship propellers push with a few meganewtons, aircraft
//   propellers with under 200 kN;
// - torque 100,000,000 N·m: a ship's 80 MW engine at 80 RPM gives near 10,000,000 N·m, a large
//   turboprop near 150,000 N·m;
// - power 1,000,000,000 W: the largest ship engines give under 100 MW, turboprops 11 MW;
// - diameter 100 m: the largest propellers are about 10 m across (ships), 7 m (aircraft);
// - efficiency and other ratios: max_table_value, as in the text tables;
// - air state: temperature 10,000 K (above the sun's surface), pressure 100,000,000 Pa (about
//   1,000 atmospheres), density 100,000 kg/m^3 (a hundred times water's).
inline constexpr MeasurementBound airspeed_bound{1e3, "m/s"};
inline constexpr MeasurementBound rotation_bound{1e6, "RPM"};
inline constexpr MeasurementBound thrust_bound{1e8, "N"};
inline constexpr MeasurementBound torque_bound{1e8, "N·m"};
inline constexpr MeasurementBound power_bound{1e9, "W"};
inline constexpr MeasurementBound diameter_bound{1e2, "m"};
inline constexpr MeasurementBound ratio_bound{max_table_value, ""};
inline constexpr MeasurementBound temperature_bound{1e4, "K"};
inline constexpr MeasurementBound pressure_bound{1e8, "Pa"};
inline constexpr MeasurementBound density_bound{1e5, "kg/m^3"};

// The words after a value beyond its bound: " is beyond any measured value (at most 1000 m/s
// in size)"; the unit left out when empty.
std::string beyond_measurement(double most, std::string_view unit);

// Throws CatalogueError at file:line, "column NAME: TEXT is beyond any measured value (...)",
// when si (the value of text in the bound's unit) is beyond the bound; not-a-number passes
// (an empty cell).
void check_measured(double si, const MeasurementBound& bound, std::string_view column,
                    std::string_view text, const std::string& file, std::size_t line);

}  // namespace quorrin
