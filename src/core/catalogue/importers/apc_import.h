#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/catalogue/prop_tables.h"

namespace quorrin::apc {

struct ImportOptions {
    bool strict = false;   // a file that is no performance table is an error, not skipped
    bool verbose = false;  // the report names every file read and every merge
    // How a refusal under strict names the rule: "... (strict)"; a front end gives its own.
    std::string strict_name = "strict";
};

struct Import {
    PropTables tables;
    std::string report;  // for standard error, one line a source, the catalogue last
};

// Builds a catalogue from maker's performance tables (apc_table.h): the files given and
// every regular file in the folders given, at any depth, in path order. A file that is no
// such table is skipped and named in the report. Each propeller's name carries the make
// ("10.5 X 4.5 apc"); tables of the same propeller are merged, exact repeats dropped.
// Throws CatalogueError naming the file (and line) for a missing path, an unreadable or
// damaged table, or when no point is left.
Import import_tables(const std::vector<std::filesystem::path>& paths, const ImportOptions& options);

// The source text of the propellers of these tables, before their file names.
inline constexpr const char* source_kind = "maker's performance table, computed";

}  // namespace quorrin::apc
