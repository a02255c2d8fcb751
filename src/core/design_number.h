#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorrin {

// The program's one number grammar, for the window's fields and the tool's options alike:
// decimal digits of any script (Unicode category Nd, taken by their digit value) with at
// most one point; one final line feed means nothing. Returns the text rewritten in ASCII
// digits and point, or nothing when the text is not of that form. The empty text, "." and
// "5." are of the form (a field admits them while a number is typed); a number needs a
// digit.
std::optional<std::string> design_number_form(std::u16string_view text);

// The text as a number of that grammar: nothing when it is not of the form or holds no
// digit. Too large reads as infinity, too small as 0 or the subnormal it denotes.
// Locale-independent.
std::optional<double> design_number(std::u16string_view text);

// Reads a design input (UTF-16 text as the entries hold it) as a double: decimal digits of
// any script, at most one point, one final line feed ignored. Too large reads as infinity,
// too small as 0 or the subnormal it denotes. Locale-independent.
// Throws ValueError when the text is not such a number (the empty text, ".", anything else).
double read_design_number(std::u16string_view text);

}  // namespace quorrin
