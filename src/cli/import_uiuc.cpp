// quorrin-catalogue import uiuc PATH... -o OUT.xlsx [--quiet]
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/options.h"
#include "core/catalogue/checks/written_book.h"
#include "core/catalogue/importers/uiuc_import.h"
#include "core/catalogue/writer.h"
#include "gui/state/startup_design.h"

namespace quorrin::cli {

namespace {

// Filled by the parser and handed to run as a whole once the command line has been read.
struct Options {
    std::vector<std::string> paths;
    std::string output;
    bool quiet = false;
    bool verbose = false;
    bool strict = false;
};

// Files done / total on one terminal line, once the import has taken a second.
class ProgressLine {
  public:
    // The clock starts at construction, so the object has to be created just before the import it
    // times.
    explicit ProgressLine(bool shown) : shown_(shown), start_(std::chrono::steady_clock::now()) {}

    void update(std::size_t done, std::size_t total) {
        if (!shown_) {
            return;
        }
        // Shown once the import has taken a second, then redrawn ten times a second.
        const auto now = std::chrono::steady_clock::now();
        // Two separate limits. Nothing is drawn in the first second, not even the last file. After
        // that a redraw needs 100 ms since the previous one, except for the final count: with
        // draws at 1.20 s, a call at 1.25 s is dropped unless done equals total. drawn_ is tested
        // first because last_ means nothing before the first draw.
        if (now - start_ < std::chrono::seconds(1) ||
            (drawn_ && now - last_ < std::chrono::milliseconds(100) && done != total)) {
            return;
        }
        // The carriage return and the missing newline make each draw overwrite the one before.
        std::fprintf(stderr, "\rimport uiuc: %zu / %zu files", done, total);
        std::fflush(stderr);
        drawn_ = true;
        last_ = now;
    }

    // Returns to the start of the line and erases it, so that later text starts on an empty line.
    // Being a destructor, it does so also when the import throws. If nothing was drawn, no control
    // characters are written.
    ~ProgressLine() {
        if (drawn_) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
        }
    }

  private:
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

// Imports, refuses doubtful data, writes, then reports. Each step may throw, which skips the rest,
// so a refusal comes before the workbook is touched.
void run(const Options& options) {
    file_name("-o", options.output, "the catalogue workbook to write (.xlsx)");
    std::vector<std::filesystem::path> paths(options.paths.begin(), options.paths.end());
    // Declared outside the block below because it must outlive the progress line.
    uiuc::ImportResult result;
    {
        // The block ends the progress line before anything else is printed. It is shown only on a
        // terminal, which keeps its control characters out of a redirected log.
        ProgressLine progress(!options.quiet && stderr_is_terminal());
        uiuc::ImportOptions import_options;
        import_options.strict = options.strict;
        import_options.strict_name = "--strict";
        result = uiuc::import_uiuc(
            paths,
            [&progress](std::size_t done, std::size_t total) { progress.update(done, total); },
            import_options);
    }
    // Built before the check, which takes it too; verbose affects this text only, not what is
    // imported.
    const std::string report = uiuc::report_text(result, options.verbose);
    refuse_doubtful_data(std::cerr, result.tables, options.strict, options.quiet, report);
    write_catalogue(result.tables, options.output,
                    catalogue_output_rules(options.output, paths, startup_design_point()));
    // Only after a write that did not throw.
    if (!options.quiet) {
        std::size_t warnings = 0;
        std::cerr << report << data_check_lines(result.tables, false, warnings);
        std::cerr << "wrote " << options.output << "\n";
    }
}

}  // namespace

void add_import_uiuc_command(CLI::App& import) {
    // Shared with the callback, since parsing happens after this function has returned.
    auto options = std::make_shared<Options>();
    CLI::App* command = import.add_subcommand(
        "uiuc",
        "Builds a catalogue from UIUC Propeller Data Site files: run files (J CT CP eta, "
        "with or without an \"RPM average = N\" line before it), searched for in folders at "
        "any depth, and the volume CSV exports. Files of no known layout are skipped and "
        "named.");
    command->add_option("PATH", options->paths, "Run files, volume exports (.csv) or folders")
        ->required();
    command->add_option("-o,--output", options->output, "The catalogue workbook to write")
        ->type_name("OUT.xlsx")
        ->required();
    command->add_flag("-q,--quiet", options->quiet, "No report on standard error");
    command->add_flag("-v,--verbose", options->verbose,
                      "The long report: every merge and every skipped file");
    command->add_flag("--strict", options->strict,
                      "Files of no known layout, propellers without usable size and the data "
                      "checks' warnings are errors: nothing is written");
    command->callback([options] { run(*options); });
}

}  // namespace quorrin::cli
