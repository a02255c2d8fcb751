#pragma once

#include <string>
#include <string_view>

namespace quorrin {

// The first character of text that no name may hold, as "U+001B"; empty when none: control
// characters (C0, DEL, C1), which would reach a terminal raw, and the byte order mark, which
// is no part of a name. What a motor list's names and a pitch text given to an import are
// held to, and what the tool's outputs replace where a name from a workbook holds one
// (printable_name).
std::string forbidden_in_name(std::string_view text);

// The text with every such character replaced by '?', as the tool's tables and csv outputs
// show names from a workbook: nothing that moves a terminal's cursor or switches its modes.
std::string printable_name(std::string_view text);

}  // namespace quorrin
