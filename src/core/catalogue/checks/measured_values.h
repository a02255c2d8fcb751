#pragma once

// Values of a catalogue's sheets beyond any measurement: the bounds that `import csv` holds the
// exported tables to (importers/measurement_bounds.h), applied to a book that already holds
// such values (one written before the bounds, or by another program). The window opens such a
// book as it always has; the check lists each value as an error, and `export` warns of each.

#include <vector>

#include "core/catalogue/checks/checks.h"
#include "core/catalogue/prop_tables.h"

namespace quorrin {

namespace finding_kind {
inline constexpr const char* beyond_measurement = "beyond-measurement";
}  // namespace finding_kind

// Appends an error for each value of DIAMETER (a number), V, RPM, HP, EFF, S_RPM, S_THRUST
// and S_POWER whose magnitude, in the bound's unit, passes its quantity's bound:
// "sheet "V", row 3: 1e+300 mph is beyond any measured value (at most 1000 m/s in size)".
void check_measured_values(const PropTables& tables, std::vector<Finding>& findings);

}  // namespace quorrin
