#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue/prop_tables.h"

namespace quorrin {

// Sizes a user would doubt, most likely a unit or decimal point lost on the way: a
// diameter below 1 in or above 100 in, a pitch above 3 times the diameter.
inline constexpr double doubtful_diameter_below = 1.0;    // inches
inline constexpr double doubtful_diameter_above = 100.0;  // inches
inline constexpr double doubtful_pitch_ratio = 3.0;

// The number a pitch text starts with: "7.5" and "7 apce" give 7.5 and 7, "15deg" 15.
std::optional<double> leading_number(const std::string& text);

struct SizeDoubt {
    std::size_t propeller = 0;  // 0-based
    const char* sheet = "";     // DIAMETER or PITCH, the cell to look at
    std::string message;        // "diameter 0.5 in is below 1 in"
};

// The doubtful sizes of the catalogue's propellers with a number diameter; a pitch given
// as a blade angle ("15deg") is not compared with the diameter.
std::vector<SizeDoubt> doubtful_sizes(const PropTables& tables);

}  // namespace quorrin
