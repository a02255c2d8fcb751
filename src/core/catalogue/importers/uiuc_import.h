#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue/prop_tables.h"

namespace quorrin::uiuc {

// What one PATH given to the import held and what became of it.
struct SourceReport {
    std::string path;
    std::size_t run_files = 0;       // run files read
    std::size_t exports = 0;         // volume CSV exports read
    std::size_t static_files = 0;    // static files read (RPM CT CP)
    std::size_t geometry_files = 0;  // skipped: no run data
    std::size_t rpm_averages = 0;    // run files whose RPM is their "RPM average" line's
    // "FILE:LINE: ..." of each RPM average more than 10 % from the RPM of its file's name.
    std::vector<std::string> rpm_doubts;
    // Files skipped as of no known layout, each with the reason.
    std::vector<std::pair<std::string, std::string>> strays;
    // Run tables (J CT CP eta) skipped because their file name gives no propeller.
    std::vector<std::string> unnamed_runs;
    std::vector<std::string> skipped;  // the geometry files and others, for the long report
    // Propellers skipped for want of a usable size: name stems with their run files, and
    // export PropNames with their rows.
    std::vector<std::pair<std::string, std::size_t>> no_size_files;
    std::vector<std::pair<std::string, std::size_t>> no_size_rows;
    std::size_t propellers = 0;       // propellers with points from this source
    std::size_t points = 0;           // points kept from this source
    std::size_t static_points = 0;    // static points kept (static files, exports' J = 0 rows)
    std::size_t dropped_static = 0;   // static points with RPM, CT or CP <= 0
    std::size_t static_no_size = 0;   // static files whose name gives no usable size
    std::size_t dropped_j = 0;        // J <= 0 in run files, J < 0 in exports
    std::size_t dropped_eta = 0;      // eta <= 0
    std::size_t dropped_repeats = 0;  // exact repeats within the source
};

// A propeller found in more than one input (run files of a PATH, or one export file).
struct Merge {
    std::string propeller;  // its label, "apce 10x7"
    std::vector<std::string> inputs;
    std::size_t repeats = 0;  // exact repeats dropped in the merge
};

// A propeller whose own name carries no size ("pl_triturbo"): skipped, never given the size
// of another propeller. A volume export may list its runs under another propeller's size;
// those rows (its runs at the RPMs of the propeller's run files) are skipped with it.
struct NoSizePropeller {
    std::string stem;                       // the propeller part of its run files' names
    std::size_t run_files = 0;              // its run files
    std::size_t export_rows = 0;            // rows of volume exports found to be its runs
    std::vector<std::string> export_names;  // the PropNames those rows were listed under
};

struct ImportResult {
    PropTables tables;
    std::vector<std::string> labels;  // each propeller's label, "apce 10x7", in table order
    std::vector<SourceReport> sources;
    std::vector<Merge> merges;
    std::vector<NoSizePropeller> no_size;  // in order of first appearance
    // Rows of volume exports dropped because run files describe the same propeller
    // (Propeller::same_as): the run files are used, blade counts from their names.
    std::size_t export_rows_dropped = 0;
    std::size_t export_propellers_dropped = 0;  // the export's propellers they belonged to
    std::size_t propellers = 0;
    std::size_t points = 0;
    std::size_t static_points = 0;
    // Static points of propellers measured at one RPM only, left out (a curve needs two).
    std::size_t single_speed_static = 0;
};

// Called after each file with the files done and the files in all.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

struct ImportOptions {
    // Files of no known layout and propellers without usable size are errors, not skipped.
    bool strict = false;
    // How a refusal under strict names the rule: "... (strict)"; a front end gives its own.
    std::string strict_name = "strict";
};

// Imports UIUC run files (folders searched recursively) and volume CSV exports into the
// catalogue's tables. A file whose first lines are no run, static, geometry file or
// volume export is skipped and reported. Sizes come only from a propeller's own name;
// specimens (_spec2, _spec3) stay separate propellers; where run files and an export
// describe the same propeller, the run files are used and the export's rows dropped. A run
// file's "RPM average" more than 10 % from the RPM of its name is used and warned of (an error
// under strict). Throws CatalogueError naming the file (and line) for a missing path, an
// unreadable file, a data file in UTF-16, a damaged row in a data file, the line whose point no
// sheet has room for, or when no propeller with points is found (naming the files skipped).
ImportResult import_uiuc(const std::vector<std::filesystem::path>& paths,
                         const Progress& progress = {}, const ImportOptions& options = {});

// The report of an import for standard error: a line for each source, each skipped file of
// no known layout, the merges in one line and the catalogue. verbose adds every merge and
// every skipped file.
std::string report_text(const ImportResult& result, bool verbose = false);

}  // namespace quorrin::uiuc
