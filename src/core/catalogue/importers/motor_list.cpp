/*
 * Reads a CSV motor list into Motor records, stopping at the first problem with a CatalogueError.
 * The header is resolved once into a position for each expected column, and the rows are then read
 * through those positions, so the file's own column order does not matter. A motor is kept only
 * after its name, its figures and the whole record have been checked.
 */
#include "core/catalogue/importers/motor_list.h"

#include <array>
#include <string>
#include <string_view>

#include "core/catalogue/importers/csv.h"
#include "core/catalogue/importers/stand_columns.h"
#include "core/catalogue/importers/typed_fields.h"
#include "core/errors.h"
#include "core/name_text.h"
#include "core/number_text.h"
#include "core/quoted_field.h"

namespace quorrin {

namespace {

// The row loop asks for fields by their index in this array, 0 for the name up to 4 for
// max_current, so the order here and the calls there must change together.
constexpr std::array<const char*, 5> column_names = {"name", "kv", "rm", "i0", "max_current"};
constexpr const char* expected_header = "name,kv,rm,i0,max_current";

}  // namespace

std::vector<Motor> read_motor_list(const std::filesystem::path& path) {
    const CsvTable table = read_csv_file(path);
    const std::string& file = table.display_name;
    if (table.records.empty()) {
        throw CatalogueError(file + ": the motor list is empty; its first line names the columns " +
                             expected_header);
    }
    const CsvRecord header = table.records.front();
    const std::string at_header = line_location(file, header.line) + ": ";
    const std::vector<std::size_t> column = header_columns(header, column_names, at_header);
    for (std::size_t c = 0; c < column_names.size(); ++c) {
        // A position equal to the number of header fields marks a column that was not found.
        if (column[c] == header.fields.size()) {
            throw CatalogueError(at_header + "the header has no column \"" + column_names[c] +
                                 "\" (expected " + expected_header + ")");
        }
    }

    std::vector<Motor> motors;
    for (std::size_t r = 1; r < table.records.size(); ++r) {
        const CsvRecord record = table.records[r];
        const std::string where = line_location(file, record.line) + ": ";
        const auto field = [&](std::size_t c) -> std::string_view {
            // A row may be shorter than the header: with kv in the fourth column, a row of three
            // fields stops here before position 3 is used.
            if (column[c] >= record.fields.size()) {
                throw CatalogueError(where + "the row has no " + column_names[c] + " field");
            }
            return record.fields[column[c]].text;
        };
        const auto figure = [&](std::size_t c) {
            return typed_field(field(c), where, column_names[c]);
        };
        Motor motor;
        motor.name = field(0);
        if (const std::string bad = forbidden_in_name(motor.name); !bad.empty()) {
            throw CatalogueError(where + "the name " + quoted_field(motor.name) +
                                 " holds the character " + bad +
                                 " (a control character or a byte order mark), which no name "
                                 "may hold");
        }
        motor.kv = figure(1);
        motor.rm = figure(2);
        motor.i0 = figure(3);
        // A blank field leaves max_current as Motor initialises it; the other three figures go to
        // typed_field even when blank.
        if (!without_blanks(field(4)).empty()) {
            motor.max_current = figure(4);
        }
        if (const std::string problem = motor_problem(motor); !problem.empty()) {
            throw CatalogueError(where + problem);
        }
        motors.push_back(std::move(motor));
    }
    if (motors.empty()) {
        throw CatalogueError(file + ": the motor list holds no motor");
    }
    return motors;
}

}  // namespace quorrin
