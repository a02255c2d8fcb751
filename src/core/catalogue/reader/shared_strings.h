#pragma once

// The shared-string table, and the text of string items (shared or inline).

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "core/catalogue/reader/package.h"

namespace quorrin::detail {

// Spreadsheet strings escape characters that XML cannot carry as _xHHHH_ (for example
// _x000D_ for a carriage return); "_x005F_" escapes a literal underscore.
std::string unescape_ooxml(std::string s);

// The text of a string item (<si> or <is>): a plain <t>, or the <t> of each rich-text
// run <r>. Phonetic runs (<rPh>) are not part of the value.
std::string string_item_text(const pugi::xml_node& item);

// The strings of the table in the part, in order.
std::vector<std::string> read_shared_strings(const Package& package, const std::string& part);

}  // namespace quorrin::detail
