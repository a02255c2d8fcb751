// export [BOOK] -o DIR: a catalogue as propellers.csv, points.csv and static.csv.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/options.h"
#include "core/catalogue/checks/measured_values.h"
#include "core/catalogue/importers/exported_csv.h"
#include "core/catalogue/prop_tables.h"
#include "core/catalogue/source_sheet.h"
#include "core/catalogue/static_sheets.h"
#include "core/number_text.h"

namespace quorrin::cli {

namespace {

// Reads a catalogue workbook, writes its tables as CSV files into a folder and then reports on
// standard error. The main tables are read first, because their propeller count is needed to read
// the source sheet, and the static sheets are then read into the same tables. All reading comes
// before the export, so a workbook that is refused on the way leaves the folder untouched. The
// options live in a shared object that the callback keeps alive until parsing runs it.
struct ExportOptions {
    std::string book;
    std::string folder;
    bool quiet = false;
};

}  // namespace

void add_export_command(CLI::App& tool) {
    auto options = std::make_shared<ExportOptions>();
    CLI::App* command = tool.add_subcommand(
        "export",
        "Writes a catalogue's tables as propellers.csv (index, name, diameter, pitch, "
        "first_point, last_point, source), points.csv (row, v_mph, rpm, hp, eff) and "
        "static.csv (propeller, rpm, thrust, power) into DIR; `import csv` reads them back to "
        "the same catalogue.");
    command->add_option("BOOK", options->book,
                        "Catalogue workbook (default: the installed PROP_DATA.xlsx)");
    command
        ->add_option("-o,--output", options->folder,
                     "Folder for the three files (created when missing)")
        ->type_name("DIR")
        ->required();
    command->add_flag("-q,--quiet", options->quiet, "No report on standard error");
    command->callback([options, command] {
        // Called only for its refusal of an empty name, hence the unused result; it comes first so
        // that a bad folder argument fails before the workbook is read.
        file_name("-o", options->folder, "the folder to write the tables into");
        const std::filesystem::path book =
            catalogue_or_installed(options->book, command->count("BOOK") > 0);
        PropTables tables = read_prop_tables(book.string(), nullptr);
        tables.SOURCE = read_source_sheet(book.string(), tables.DIAMETER.size());
        read_static_sheets(book.string(), tables);
        // The report follows the export, so "wrote" is printed only when the export returned
        // without throwing.
        export_catalogue_csv(tables, options->folder);
        if (!options->quiet) {
            // Values that `check` counts as errors are written as they are, so that they can
            // be mended in the files; `import csv` refuses each at its line until then.
            std::vector<Finding> beyond;
            // Run only for the report: the findings become warnings and change neither the files
            // already written nor the exit status.
            check_measured_values(tables, beyond);
            constexpr std::size_t shown = 10;
            // At most ten values are listed one by one. With 13 findings, ten lines appear here
            // and the line below tells of 3 more.
            for (std::size_t k = 0; k < beyond.size() && k < shown; ++k) {
                std::cerr << "  warning: " << book.string() << ": " << beyond[k].message
                          << "; `import csv` refuses it\n";
            }
            // The strict comparison also guards the unsigned subtraction below from wrapping
            // round; exactly ten findings print no extra line.
            if (beyond.size() > shown) {
                std::cerr << "  warning: " << book.string() << ": "
                          << plural(beyond.size() - shown, "more value", "more values")
                          << " beyond any measured value\n";
            }
            const std::filesystem::path folder(options->folder);
            // The static point count is left out when there are no static points, but the static
            // file is named either way.
            std::cerr << book.string() << ": "
                      << plural(tables.DIAMETER.size(), "propeller", "propellers") << ", "
                      << plural(tables.point_rows(), "point", "points")
                      << (tables.S_RPM.values.empty()
                              ? std::string()
                              : ", " + plural(tables.S_RPM.size(), "static point", "static points"))
                      << "\nwrote " << (folder / exported_propellers_file).string() << ", "
                      << (folder / exported_points_file).string() << " and "
                      << (folder / exported_static_file).string() << '\n';
        }
    });
}

}  // namespace quorrin::cli
