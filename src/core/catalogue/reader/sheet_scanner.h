#pragma once

// A fast reading of the common form of a sheet's rows, beside the parsed one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/reader/workbook.h"

namespace quorrin::detail {

// Column A from the content of <sheetData> (the text between its tags), when every row in
// it has the common form that writers of catalogues give it:
//   <row r="N" ...><c r="AN" ...><v>number</v></c></row>
// with t="s" for a shared string or t="inlineStr" and <is><t>text</t></is> for an inline
// one, rows in rising order, one cell each, no whitespace, comment, entity or carriage
// return anywhere. Such a content is well-formed XML and its cells are what parsing it
// gives. Anything else, including every cell that parsing would refuse, gives nothing:
// the caller then parses the sheet, which gives the answer or the error.
std::optional<std::vector<Cell>> scan_column_a(std::string_view rows,
                                               const std::vector<std::string>& shared_strings);

// The same cells as numbers, empty ones as not-a-number, when all of them are numbers;
// nothing as soon as one holds text.
std::optional<std::vector<double>> scan_column_a_numbers(
    std::string_view rows, const std::vector<std::string>& shared_strings);

}  // namespace quorrin::detail
