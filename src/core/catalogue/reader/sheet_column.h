#pragma once

// Column A of a sheet part, read from its XML.

#include <optional>
#include <string>
#include <vector>

#include "core/catalogue/reader/package.h"
#include "core/catalogue/reader/workbook.h"

namespace quorrin::detail {

// The cells of column A of the sheet in part, from row 2 down to its last value;
// context starts every message ("sheet "V": ").
std::vector<Cell> read_column_a(const Package& package,
                                const std::vector<std::string>& shared_strings,
                                const std::string& part, const std::string& context);

// The same cells' numbers, empty ones as not-a-number, when the sheet's rows have the
// common form (see scan_column_a) and hold numbers only; nothing otherwise, whatever the
// reason, which read_column_a then gives.
std::optional<std::vector<double>> read_column_a_numbers(
    const Package& package, const std::vector<std::string>& shared_strings, const std::string& part,
    const std::string& context);

}  // namespace quorrin::detail
