/*
 * Finds wanted columns in a CSV header and reads the numbers of typed fields, refusing bad input
 * with CatalogueError. header_columns gives the positions by which a row's fields can be indexed;
 * typed_field reads one such text after trimming it with without_blanks. Both put the caller's
 * location prefix in front of their messages, so they need no file or line of their own.
 */
#include "core/catalogue/importers/typed_fields.h"

#include <cmath>
#include <optional>

#include "core/catalogue/importers/stand_columns.h"
#include "core/errors.h"
#include "core/quoted_field.h"
#include "core/typed_number.h"

namespace quorrin {

// The result is a view into the same characters, so it lives no longer than they do; a text of
// blanks alone becomes empty.
std::string_view without_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::vector<std::size_t> header_columns(const CsvRecord& header, std::span<const char* const> names,
                                        const std::string& at_header) {
    // One past the last field marks a name not found, so a position must be compared with
    // header.fields.size() before it is used as an index.
    const std::size_t absent = header.fields.size();
    std::vector<std::size_t> columns(names.size(), absent);
    std::vector<std::string> keys;
    keys.reserve(header.fields.size());
    for (const CsvField& field : header.fields) {
        keys.push_back(stand_header_name_key(field.text));
    }
    for (std::size_t c = 0; c < names.size(); ++c) {
        const std::string wanted = stand_header_name_key(names[c]);
        for (std::size_t f = 0; f < keys.size(); ++f) {
            if (keys[f] != wanted) {
                continue;
            }
            // The scan goes on after a match so that a second one is caught. The message counts
            // columns from 1: matches at 0 and 2 are reported as columns 1 and 3.
            if (columns[c] != absent) {
                const std::size_t first = columns[c];
                throw CatalogueError(at_header + "columns " + std::to_string(first + 1) + " (" +
                                     quoted_field(header.fields[first].text) + ") and " +
                                     std::to_string(f + 1) + " (" +
                                     quoted_field(header.fields[f].text) +
                                     ") both name the column \"" + names[c] + "\"; keep one");
            }
            columns[c] = f;
        }
    }
    return columns;
}

double typed_field(std::string_view text, const std::string& where, std::string_view name) {
    text = without_blanks(text);
    const std::optional<double> value = typed_number(text);
    if (!value) {
        throw CatalogueError(where + std::string(name) + " " + quoted_field(text) +
                             " is not a number (decimal digits with at most one point; "
                             "no exponent, no infinity)");
    }
    // abs bounds negative figures too, and a value equal to the bound passes.
    if (std::abs(*value) > max_typed_magnitude) {
        throw CatalogueError(where + std::string(name) + " " + quoted_field(text) +
                             " is beyond the largest accepted magnitude, 1e15");
    }
    return *value;
}

}  // namespace quorrin
