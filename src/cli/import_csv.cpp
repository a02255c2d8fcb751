// import csv FILE... -o OUT.xlsx: a catalogue from test-stand exports or from the two
// tables that `export` writes.
#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "core/catalogue/checks/written_book.h"
#include "core/catalogue/importers/csv_import.h"
#include "core/catalogue/writer.h"

namespace quorrin::cli {

namespace {

struct ImportCsvOptions {
    std::vector<std::string> files;
    std::string output;
    double diameter = 0;
    std::string pitch;
    double density = 0;
    int poles = 0;
    bool quiet = false;
};

}  // namespace

void add_import_csv_command(CLI::App& import, int& status) {
    auto options = std::make_shared<ImportCsvOptions>();
    CLI::App* command = import.add_subcommand(
        "csv",
        "Builds a catalogue from test-stand or tunnel CSV exports (one row per measured "
        "point, columns named with their unit: \"Airspeed (m/s)\", \"Thrust [kgf]\", "
        "\"Torque (N·m)\", \"Motor Optical Speed (RPM)\", a \"Propeller\" column of sizes "
        "such as 12x6), or from the propellers.csv and points.csv that `export` writes.");
    command->add_option("FILE", options->files, "CSV files")->required();
    command->add_option("-o,--output", options->output, "Catalogue workbook to write")->required();
    CLI::Option* diameter = command
                                ->add_option("--diameter", options->diameter,
                                             "Diameter in inches of the propeller of every row")
                                ->check(CLI::PositiveNumber);
    CLI::Option* pitch =
        command->add_option("--pitch", options->pitch, "Pitch text of that propeller (6, 4.5)");
    diameter->needs(pitch);
    pitch->needs(diameter);
    CLI::Option* density = command
                               ->add_option("--density", options->density,
                                            "Air density of the tests, kg/m^3 (default: "
                                            "density or temperature and pressure columns)")
                               ->check(CLI::PositiveNumber);
    CLI::Option* poles =
        command
            ->add_option("--poles", options->poles,
                         "Magnet poles of the motor: reads a motor electrical speed column as "
                         "the shaft's speed, electrical x 2 / P")
            ->check(CLI::Range(2, 1000))
            ->check(CLI::Validator(
                [](const std::string& text) {
                    int poles = 0;
                    const auto [end, ec] =
                        std::from_chars(text.data(), text.data() + text.size(), poles);
                    return ec == std::errc() && end == text.data() + text.size() && poles % 2 == 0
                               ? std::string()
                               : std::string("a pole count is a whole even number");
                },
                "EVEN"));
    command->add_flag("-q,--quiet", options->quiet, "No report on standard error");
    command->callback([options, diameter, density, poles, &status] {
        StandOptions stand;
        if (diameter->count() > 0) {
            stand.diameter = options->diameter;
            stand.pitch = options->pitch;
        }
        if (density->count() > 0) {
            stand.density = options->density;
        }
        if (poles->count() > 0) {
            stand.poles = options->poles;
        }
        const std::vector<std::filesystem::path> files(options->files.begin(),
                                                       options->files.end());
        const CsvImport imported = import_csv_files(files, stand);
        write_catalogue(imported.tables, options->output,
                        catalogue_output_rules(options->output, files));
        if (!options->quiet) {
            for (const std::string& line : imported.report) {
                std::cerr << line << '\n';
            }
            write_size_warnings(std::cerr, imported.tables);
            std::cerr << "wrote " << options->output << '\n';
        }
        status = 0;
    });
}

}  // namespace quorrin::cli
