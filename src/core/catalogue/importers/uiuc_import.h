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
    std::size_t static_files = 0;    // skipped: no run data
    std::size_t geometry_files = 0;  // skipped: no run data
    std::size_t rpm_averages = 0;    // run files whose RPM is their "RPM average" line's
    // Files skipped as of no known layout, each with the reason.
    std::vector<std::pair<std::string, std::string>> strays;
    std::vector<std::string> skipped;  // the static and geometry files, for the long report
    // Propellers skipped for want of a usable size: name stems with their run files, and
    // export PropNames with their rows.
    std::vector<std::pair<std::string, std::size_t>> no_size_files;
    std::vector<std::pair<std::string, std::size_t>> no_size_rows;
    std::size_t propellers = 0;       // propellers with points from this source
    std::size_t points = 0;           // points kept from this source
    std::size_t dropped_j = 0;        // J <= 0 (the exports' static rows among them)
    std::size_t dropped_eta = 0;      // eta <= 0
    std::size_t dropped_repeats = 0;  // exact repeats within the source
};

// A propeller found in more than one input (run files of a PATH, or one export file).
struct Merge {
    std::string propeller;  // its label, "apce 10x7"
    std::vector<std::string> inputs;
    std::size_t repeats = 0;  // exact repeats dropped in the merge
};

struct ImportResult {
    PropTables tables;
    std::vector<std::string> labels;  // each propeller's label, "apce 10x7", in table order
    std::vector<SourceReport> sources;
    std::vector<Merge> merges;
    std::size_t propellers = 0;
    std::size_t points = 0;
};

// Called after each file with the files done and the files in all.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

struct ImportOptions {
    // Files of no known layout and propellers without usable size are errors, not skipped.
    bool strict = false;
};

// Imports UIUC run files (folders searched recursively) and volume CSV exports into the
// catalogue's tables. A file whose first lines are no run, static, geometry file or
// volume export is skipped and reported. Throws CatalogueError naming the file (and line)
// for a missing path, unreadable file, a damaged row in a data file, or when no
// propeller with points is found.
ImportResult import_uiuc(const std::vector<std::filesystem::path>& paths,
                         const Progress& progress = {}, const ImportOptions& options = {});

// The report of an import for standard error: a line for each source, each skipped file of
// no known layout, the merges in one line and the catalogue. verbose adds every merge and
// every skipped file.
std::string report_text(const ImportResult& result, bool verbose = false);

}  // namespace quorrin::uiuc
