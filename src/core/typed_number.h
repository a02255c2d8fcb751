#pragma once

#include <optional>
#include <string_view>

namespace quorrin {

// The largest magnitude a number a person gives may have (an option of the tool, a figure
// of a motor list). Far beyond any thrust, airspeed, density, temperature or motor figure,
// and small enough that every result prints in plain digits and no product of two of them
// overflows.
inline constexpr double max_typed_magnitude = 1e15;

// A number as a person gives it in UTF-8 text, the whole text: an optional minus sign, then
// a number of the window's own grammar (design_number.h: decimal digits of any script with
// at most one point and at least one digit: "25", "1.225", ".5", "-10", "١٢"). No exponent,
// no plus sign, no blanks, no line feed, no infinity or not-a-number, nothing too large for
// a double, locale-independent. Empty when the text is no such number.
std::optional<double> typed_number(std::string_view text);

}  // namespace quorrin
