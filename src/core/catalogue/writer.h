#pragma once

#include <cstddef>
#include <filesystem>

#include "core/catalogue/prop_tables.h"
#include "core/safe_write.h"

namespace quorrin {

// The most values a sheet holds: the format's last row is 1048576, and row 1 holds the
// header. Importers refuse more points than this at the input line that passes it.
inline constexpr std::size_t max_value_rows = 1048575;

// Writes tables as a catalogue workbook at target: the eight sheets, each with its header
// row and the values in column A from row 2 down. DIAMETER cells as stored (number or
// text), PITCH as text cells, the other six as number cells; a not-a-number value is
// written as no cell. Numbers are written so that the reader gets back the same doubles.
// The file is written through write_file_safely with rules (the command's inputs, and a
// check of the written book before it replaces target), so a failure never leaves a
// half-written target nor touches an existing one. Throws CatalogueError naming target.
void write_catalogue(const PropTables& tables, const std::filesystem::path& target,
                     const OutputRules& rules = {});

}  // namespace quorrin
