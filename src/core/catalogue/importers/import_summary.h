#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/number_text.h"  // plural

namespace quorrin {

// What a catalogue made by an import holds, for its report: "5 propellers, 13 points,
// airspeed 2.42 to 55.23 mph, 3000 to 6000 RPM" (ranges over the finite values only).
std::string catalogue_summary(const PropTables& tables);

// The files an import skipped, for a message that tells why nothing was imported: the first
// three ("FILE: why"), then how many more.
std::string skipped_files(const std::vector<std::string>& files);

}  // namespace quorrin
