/*
 * Refuses a converted measurement larger than its quantity's bound, quoting the text the caller
 * read.
 */
#include "core/catalogue/importers/measurement_bounds.h"

#include <cmath>

#include "core/errors.h"
#include "core/number_text.h"
#include "core/quoted_field.h"

namespace quorrin {

std::string beyond_measurement(double most, std::string_view unit) {
    return " is beyond any measured value (at most " + whole_text(most) +
           (unit.empty() ? std::string() : " " + std::string(unit)) + " in size)";
}

void check_measured(double si, const MeasurementBound& bound, std::string_view column,
                    std::string_view text, const std::string& file, std::size_t line) {
    // Negated so that not-a-number, for which the comparison is false, returns here; a value
    // exactly at the bound passes as well.
    if (!(std::abs(si) > bound.most)) {
        return;
    }
    throw CatalogueError(line_location(file, line) + ": column " + quoted_field(column) + ": " +
                         quoted_field(text) + beyond_measurement(bound.most, bound.unit));
}

}  // namespace quorrin
