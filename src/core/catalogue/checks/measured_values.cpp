#include "core/catalogue/checks/measured_values.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/catalogue/importers/measurement_bounds.h"
#include "core/errors.h"
#include "core/units.h"

namespace quorrin {

namespace {

// A value as the message quotes it: its shortest exact text, positional below 1e16
// (2000000), with an exponent from there on (1e+300, never 301 digits).
std::string value_text(double x) {
    char text[400];
    const auto [end, ec] = std::to_chars(
        text, text + sizeof text, x,
        std::abs(x) < 1e16 ? std::chars_format::fixed : std::chars_format::scientific);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

struct Column {
    const char* sheet;
    const char* unit;  // of the book's values, for the message; empty for a plain number
    double si;         // the factor to the bound's unit
    const MeasurementBound& bound;
};

void check_value(const Column& column, double x, std::size_t k, std::vector<Finding>& findings) {
    if (!(std::abs(x * column.si) > column.bound.most)) {
        return;  // within the bound, or not-a-number (no value: the other checks tell)
    }
    const std::size_t row = k + 2;  // below the header
    findings.push_back(Finding{finding_kind::beyond_measurement, Finding::Severity::Error,
                               column.sheet, row, 0,
                               sheet_location(column.sheet, row) + ": " + value_text(x) +
                                   (*column.unit != '\0' ? std::string(" ") + column.unit : "") +
                                   beyond_measurement(column.bound.most, column.bound.unit)});
}

void check_column(const Column& column, const NumberArray& values, std::vector<Finding>& findings) {
    for (std::size_t k = 0; k < values.size(); ++k) {
        check_value(column, values.values[k], k, findings);
    }
}

}  // namespace

void check_measured_values(const PropTables& t, std::vector<Finding>& findings) {
    const Column diameter{"DIAMETER", "in", metres_per_inch, diameter_bound};
    for (std::size_t k = 0; k < t.DIAMETER.size(); ++k) {
        if (t.DIAMETER[k].kind == Cell::Kind::Number) {
            check_value(diameter, t.DIAMETER[k].number, k, findings);
        }
    }
    check_column({"V", "mph", metres_per_second_per_mph, airspeed_bound}, t.V, findings);
    check_column({"RPM", "RPM", 1, rotation_bound}, t.RPM, findings);
    check_column({"HP", "hp", watts_per_horsepower, power_bound}, t.HP, findings);
    check_column({"EFF", "", 1, ratio_bound}, t.EFF, findings);
    check_column({"S_RPM", "RPM", 1, rotation_bound}, t.S_RPM, findings);
    check_column({"S_THRUST", "N", 1, thrust_bound}, t.S_THRUST, findings);
    check_column({"S_POWER", "W", 1, power_bound}, t.S_POWER, findings);
}

}  // namespace quorrin
