#pragma once

#include <string>
#include <vector>

#include "core/catalogue/prop_tables.h"

namespace quorrin::selection {

// A catalogue as a question is put to it: its tables, the propellers' names, where their
// points come from and what the data checks found about them, all in catalogue order.
struct Catalogue {
    std::string path;                // the workbook as named (for headers and output rules)
    PropTables tables;               // with its SOURCE texts (tables.SOURCE) when the book has them
    std::vector<std::string> names;  // one per propeller
    // The data checks' warnings per propeller (one list each, most of them empty).
    std::vector<std::vector<std::string>> warnings;

    bool has_sources() const { return !tables.SOURCE.empty(); }
};

// Reads the catalogue workbook at path: its eight tables, names, SOURCE texts and static
// sheets. Throws as read_prop_tables, read_source_sheet and read_static_sheets do.
Catalogue load_catalogue(const std::string& path);

// A catalogue of tables already read (a window's, or a test's), with the SOURCE texts they
// hold.
Catalogue catalogue_of(PropTables tables, std::string path = {});

}  // namespace quorrin::selection
