// quorrin-catalogue import apc FILE|DIR... -o OUT.xlsx: a catalogue from the maker's
// performance tables.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/options.h"
#include "core/catalogue/checks/written_book.h"
#include "core/catalogue/importers/apc_import.h"
#include "core/catalogue/writer.h"
#include "gui/state/startup_design.h"

namespace quorrin::cli {

namespace {

// Bound to the command's options when it is set up, filled while the command line is parsed, and
// read only in the callback.
struct ImportApcOptions {
    std::vector<std::string> paths;
    std::string output;
    bool quiet = false;
    bool verbose = false;
    bool strict = false;
};

}  // namespace

// The options live behind a shared_ptr because the parser writes into them after this function has
// returned; the copy captured by the callback keeps them alive as long as the command.
void add_import_apc_command(CLI::App& import) {
    auto options = std::make_shared<ImportApcOptions>();
    CLI::App* command = import.add_subcommand(
        "apc",
        "Builds a catalogue from the maker's performance tables: plain-text files with the "
        "size on line 1 and, for each speed, a \"PROP RPM = N\" line and the columns V (mph), "
        "J, Pe, ..., PWR (W), ...; folders are searched at any depth. The points are computed "
        "by the maker, not measured.");
    command->add_option("PATH", options->paths, "Performance tables or folders")->required();
    command->add_option("-o,--output", options->output, "The catalogue workbook to write")
        ->type_name("OUT.xlsx")
        ->required();
    command->add_flag("-q,--quiet", options->quiet, "No report on standard error");
    command->add_flag("-v,--verbose", options->verbose,
                      "The long report: every table read and every merge");
    command->add_flag("--strict", options->strict,
                      "A file that is no performance table and the data checks' warnings are "
                      "errors: nothing is written");
    command->callback([options] {
        // Comes first, so an empty output name is refused before any table is read.
        file_name("-o", options->output, "the catalogue workbook to write (.xlsx)");
        const std::vector<std::filesystem::path> paths(options->paths.begin(),
                                                       options->paths.end());
        // Strictness goes in here and again into the data checks below: the import judges the
        // files, the checks judge the tables made from them.
        const apc::Import imported = apc::import_tables(
            paths, apc::ImportOptions{options->strict, options->verbose, "--strict"});
        // Must stand before the write. Its result is not looked at, so throwing is its only way to
        // stop the command, and then no workbook is written.
        refuse_doubtful_data(std::cerr, imported.tables, options->strict, options->quiet,
                             imported.report);
        // The input paths go into the output's rules as well, since no output may replace a file
        // that was read.
        write_catalogue(imported.tables, options->output,
                        catalogue_output_rules(options->output, paths, startup_design_point()));
        // Reached only when the write did not throw, so the "wrote" line never names a workbook
        // that failed.
        if (!options->quiet) {
            std::size_t warnings = 0;
            std::cerr << imported.report << data_check_lines(imported.tables, false, warnings);
            std::cerr << "wrote " << options->output << '\n';
        }
    });
}

}  // namespace quorrin::cli
