#pragma once

#include <filesystem>

#include "core/catalogue/prop_tables.h"

namespace quorrin {

// Writes tables as a catalogue workbook at target: the eight sheets, each with its header
// row and the values in column A from row 2 down. DIAMETER cells as stored (number or
// text), PITCH as text cells, the other six as number cells; a not-a-number value is
// written as no cell. Numbers are written so that the reader gets back the same doubles.
// The file is written to a temporary file beside target and renamed into place, so a
// failure never leaves a half-written target nor touches an existing one. Throws
// CatalogueError naming target.
void write_catalogue(const PropTables& tables, const std::filesystem::path& target);

}  // namespace quorrin
