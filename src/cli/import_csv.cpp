// import csv FILE... -o OUT.xlsx: a catalogue from test-stand exports or from the two
// tables that `export` writes.
#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/options.h"
#include "core/catalogue/checks/written_book.h"
#include "core/catalogue/importers/csv_import.h"
#include "core/catalogue/importers/measurement_bounds.h"
#include "core/catalogue/writer.h"
#include "core/units.h"
#include "gui/state/startup_design.h"

namespace quorrin::cli {

namespace {

// Holds an option's value (si, in the bound's unit) to the bound the importers hold the same
// quantity of a file to: BadInput naming the option otherwise.
void within_bound(const std::string& option, const std::string& text, double si,
                  const MeasurementBound& bound) {
    // The sign is ignored and a value equal to the bound passes. The message quotes the text as
    // typed, not the converted value: a diameter of 10 is compared as 0.254 m but reported as
    // "10".
    if (std::abs(si) > bound.most) {
        throw BadInput(option, "\"" + text + "\"" + beyond_measurement(bound.most, bound.unit));
    }
}

// A motor's magnet poles come in pairs; no motor has anywhere near this many.
constexpr std::size_t max_poles = 1000;

// The numeric options are kept as typed text, so that the callback can parse them with its own
// rules and quote them in its messages. Whether one was given is asked of the parser's option, not
// read from these strings.
struct ImportCsvOptions {
    std::vector<std::string> files;
    std::string output;
    std::string diameter;
    std::string pitch;
    std::string density;
    std::string poles;
    bool quiet = false;
    bool strict = false;
};

}  // namespace

// Sets up the options and leaves all parsing of numbers to the callback, which turns them into
// StandOptions, imports, checks and writes, in that order. Any step that throws ends the command
// before the workbook is written.
void add_import_csv_command(CLI::App& import) {
    auto options = std::make_shared<ImportCsvOptions>();
    CLI::App* command = import.add_subcommand(
        "csv",
        "Builds a catalogue from test-stand or tunnel CSV exports (one row per measured "
        "point, columns named with their unit: \"Airspeed (m/s)\", \"Thrust [kgf]\", "
        "\"Torque (N·m)\", \"Motor Optical Speed (RPM)\", a \"Propeller\" column of sizes "
        "such as 12x6), or from the propellers.csv and points.csv that `export` writes.");
    command->add_option("FILE", options->files, "CSV files")->required();
    command->add_option("-o,--output", options->output, "Catalogue workbook to write")
        ->type_name("OUT.xlsx")
        ->required();
    CLI::Option* diameter = command
                                ->add_option("--diameter", options->diameter,
                                             "Diameter in inches of the propeller of every row")
                                ->type_name("IN");
    CLI::Option* pitch =
        command->add_option("--pitch", options->pitch, "Pitch text of that propeller (6, 4.5)");
    // Each of the two requires the other, so one alone is a usage error and the callback need only
    // ask for the diameter.
    diameter->needs(pitch);
    pitch->needs(diameter);
    CLI::Option* density = command
                               ->add_option("--density", options->density,
                                            "Air density of the tests, kg/m^3 (default: "
                                            "density or temperature and pressure columns)")
                               ->type_name("KG/M3");
    CLI::Option* poles =
        command
            ->add_option("--poles", options->poles,
                         "Magnet poles of the motor: reads a motor electrical speed column as "
                         "the shaft's speed, electrical x 2 / P")
            ->type_name("P");
    command->add_flag("-q,--quiet", options->quiet, "No report on standard error");
    command->add_flag("--strict", options->strict,
                      "The data checks' warnings are errors: nothing is written");
    // The option pointers are captured plain because the command owns both the options and this
    // callback; the texts are shared through the shared_ptr.
    command->callback([options, diameter, density, poles] {
        file_name("-o", options->output, "the catalogue workbook to write (.xlsx)");
        StandOptions stand;
        stand.names = {"--diameter", "--pitch", "--density", "--poles"};
        // An option that was not given leaves its field of stand as it was constructed; no default
        // is filled in here.
        if (diameter->count() > 0) {
            stand.diameter = positive("--diameter", options->diameter);
            // Converted to metres only for this comparison; stand.diameter stays in inches.
            within_bound("--diameter", options->diameter, *stand.diameter * metres_per_inch,
                         diameter_bound);
            // Passed on as text without a check here, unlike the three numbers.
            stand.pitch = options->pitch;
        }
        if (density->count() > 0) {
            stand.density = positive("--density", options->density);
            // No conversion: the option is typed in kg/m^3 already.
            within_bound("--density", options->density, *stand.density, density_bound);
        }
        if (poles->count() > 0) {
            // Stays 0 when positive_whole throws, which the test below refuses like any other bad
            // count.
            std::size_t count = 0;
            try {
                count = positive_whole("--poles", options->poles, max_poles);
            } catch (const BadInput&) {
                // Named below with the whole rule.
            }
            // For example, 14 passes; 7 is odd and is refused; 1200 exceeds max_poles, so
            // positive_whole throws, count stays 0 and the same message appears. The user thus
            // sees one rule whatever part of it was broken.
            if (count < 2 || count % 2 != 0) {
                throw BadInput("--poles", "\"" + options->poles +
                                              "\" is not an even whole number from 2 to " +
                                              std::to_string(max_poles));
            }
            // At most max_poles by now, so the narrowing to int loses nothing.
            stand.poles = static_cast<int>(count);
        }
        const std::vector<std::filesystem::path> files(options->files.begin(),
                                                       options->files.end());
        const CsvImport imported = import_csv_files(files, stand);
        // Joined once, one line each, because the same text serves both the refusal and the final
        // report.
        std::string report;
        for (const std::string& line : imported.report) {
            report += line + '\n';
        }
        // Has to precede the write: with --strict, warnings must end the command while no workbook
        // has been written.
        refuse_doubtful_data(std::cerr, imported.tables, options->strict, options->quiet, report);
        // The CSV files are named to the output's rules as inputs, so that -o cannot replace one
        // of them.
        write_catalogue(imported.tables, options->output,
                        catalogue_output_rules(options->output, files, startup_design_point()));
        if (!options->quiet) {
            std::size_t warnings = 0;
            std::cerr << report << data_check_lines(imported.tables, false, warnings);
            std::cerr << "wrote " << options->output << '\n';
        }
    });
}

}  // namespace quorrin::cli
