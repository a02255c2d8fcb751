#pragma once

// The rules a CSV list a person writes (a motor list, a mission) applies to its fields:
// figures are the numbers the tool's options take, names hold no character that would
// reach a terminal raw.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/importers/csv.h"
#include "core/name_text.h"  // forbidden_in_name, the names' rule

namespace quorrin {

// Where in header each of names stands, as test-stand headers are compared
// (stand_header_name_key: any case, '_', '-', '.' and blanks alike); header.fields.size()
// for a name no field holds. Throws CatalogueError starting with at_header (a "FILE:LINE: "
// prefix) for two fields naming one column, naming both.
std::vector<std::size_t> header_columns(const CsvRecord& header, std::span<const char* const> names,
                                        const std::string& at_header);

// The figure in text, blanks around it allowed: typed_number (core/typed_number.h) within
// max_typed_magnitude. Throws CatalogueError starting with where (a "FILE:LINE: " prefix)
// and naming the column by name and the text otherwise.
double typed_field(std::string_view text, const std::string& where, std::string_view name);

// Text without the blanks (spaces, tabs) around it.
std::string_view without_blanks(std::string_view text);

}  // namespace quorrin
