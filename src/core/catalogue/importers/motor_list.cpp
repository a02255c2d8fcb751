#include "core/catalogue/importers/motor_list.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/catalogue/importers/csv.h"
#include "core/catalogue/importers/stand_columns.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/quoted_field.h"
#include "core/typed_number.h"

namespace quorrin {

namespace {

constexpr std::array<const char*, 5> column_names = {"name", "kv", "rm", "i0", "max_current"};
constexpr const char* expected_header = "name,kv,rm,i0,max_current";

std::string_view without_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The first character of text that a name may not hold, as "U+001B"; empty when none:
// control characters (C0, DEL, C1), which would reach a terminal raw, and the byte order
// mark, which is no part of a name.
std::string forbidden_in_name(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        unsigned code = 0x110000;
        if (c < 0x20 || c == 0x7F) {
            code = c;
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            code = static_cast<unsigned char>(text[i + 1]);
        } else if (text.substr(i).starts_with("\xEF\xBB\xBF")) {
            code = 0xFEFF;
        }
        if (code != 0x110000) {
            // Room for any code the compiler cannot rule out, though only up to U+FEFF is found.
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", code);
            return hex;
        }
    }
    return {};
}

}  // namespace

std::vector<Motor> read_motor_list(const std::filesystem::path& path) {
    const CsvTable table = read_csv_file(path);
    const std::string& file = table.display_name;
    if (table.records.empty()) {
        throw CatalogueError(file + ": the motor list is empty; its first line names the columns " +
                             expected_header);
    }
    std::array<std::size_t, column_names.size()> column{};
    const CsvRecord header = table.records.front();
    const std::string at_header = line_location(file, header.line) + ": ";
    for (std::size_t c = 0; c < column_names.size(); ++c) {
        const std::string wanted = stand_header_name_key(column_names[c]);
        std::size_t found = header.fields.size();
        for (std::size_t f = 0; f < header.fields.size(); ++f) {
            if (stand_header_name_key(header.fields[f].text) != wanted) {
                continue;
            }
            if (found != header.fields.size()) {
                throw CatalogueError(
                    at_header + "columns " + std::to_string(found + 1) + " (" +
                    quoted_field(header.fields[found].text) + ") and " + std::to_string(f + 1) +
                    " (" + quoted_field(header.fields[f].text) + ") both name the column \"" +
                    column_names[c] + "\"; keep one");
            }
            found = f;
        }
        if (found == header.fields.size()) {
            throw CatalogueError(at_header + "the header has no column \"" + column_names[c] +
                                 "\" (expected " + expected_header + ")");
        }
        column[c] = found;
    }

    std::vector<Motor> motors;
    for (std::size_t r = 1; r < table.records.size(); ++r) {
        const CsvRecord record = table.records[r];
        const std::string where = line_location(file, record.line) + ": ";
        const auto field = [&](std::size_t c) -> std::string_view {
            if (column[c] >= record.fields.size()) {
                throw CatalogueError(where + "the row has no " + column_names[c] + " field");
            }
            return record.fields[column[c]].text;
        };
        const auto figure = [&](std::size_t c) {
            const std::string_view text = without_blanks(field(c));
            const std::optional<double> value = typed_number(text);
            if (!value) {
                throw CatalogueError(where + column_names[c] + " " + quoted_field(text) +
                                     " is not a number (decimal digits with at most one point; "
                                     "no exponent, no infinity)");
            }
            if (std::abs(*value) > max_typed_magnitude) {
                throw CatalogueError(where + column_names[c] + " " + quoted_field(text) +
                                     " is beyond the largest accepted magnitude, 1e15");
            }
            return *value;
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
