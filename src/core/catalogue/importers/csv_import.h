#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/catalogue/importers/stand_csv.h"
#include "core/catalogue/prop_tables.h"

namespace quorrin {

struct CsvImport {
    PropTables tables;
    std::vector<std::string> report;  // lines for standard error, one per source and a summary
};

// Builds catalogue tables from CSV files. A propellers.csv and points.csv pair written by
// the export (told by their header rows) reads back as the catalogue it came from; it is
// read alone, with no test-stand file and no options beside it. Every other file is a
// test-stand or tunnel export (read_stand_csv), and their propellers are gathered into one
// catalogue (StandBook). Throws CatalogueError naming the file and line of the first
// fault, or when no point is left to import.
CsvImport import_csv_files(const std::vector<std::filesystem::path>& files,
                           const StandOptions& options);

}  // namespace quorrin
