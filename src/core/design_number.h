#pragma once

#include <string_view>

namespace quorrin {

// Reads a design input (UTF-16 text as the entries hold it) as a double: decimal digits of
// any script, at most one point, one final line feed ignored. Too large reads as infinity,
// too small as 0 or the subnormal it denotes. Locale-independent.
// Throws ValueError when the text is not such a number (the empty text, ".", anything else).
double read_design_number(std::u16string_view text);

}  // namespace quorrin
