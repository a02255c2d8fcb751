#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorrin {

// The optional ninth sheet of a catalogue written by the import: one text a propeller row,
// saying where its points come from ("UIUC propeller data, measured (...)", "test-stand
// export, measured (...)", "maker's performance table, computed (...)"). The window reads
// only its eight sheets, so it opens a book with this sheet as one without.
inline constexpr const char* source_sheet = "SOURCE";
inline constexpr const char* source_header = "Source of the points";

// Whether a SOURCE text says its points are computed, not measured: the kind of source,
// the text before its first " (", ends in ", computed" ("maker's performance table,
// computed (apc_10x7.dat)"), as the importers write it and as a hand-made book may.
bool computed_source(std::string_view text);

// The texts of the SOURCE sheet of the workbook at path, one a propeller (an empty cell
// as an empty text, a number as its text), padded with empty texts to propellers rows
// (the reader stops at a sheet's last value); empty when the book has no such sheet.
// Throws CatalogueError naming the file and sheet when it cannot be read.
std::vector<std::string> read_source_sheet(const std::string& path, std::size_t propellers);

}  // namespace quorrin
