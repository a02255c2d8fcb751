#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/catalogue/prop_tables.h"

namespace quorrin {

// "1 propeller", "3 propellers".
std::string plural(std::size_t n, std::string_view one, std::string_view many);

// What a catalogue made by an import holds, for its report: "5 propellers, 13 points,
// airspeed 2.42 to 55.23 mph, 3000 to 6000 RPM" (ranges over the finite values only).
std::string catalogue_summary(const PropTables& tables);

}  // namespace quorrin
