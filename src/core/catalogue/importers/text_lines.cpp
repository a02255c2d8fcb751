/*
 * Splits lines of a text table into words and turns single words into bounded numbers. words cuts
 * views out of the caller's line, table_number accepts or refuses a whole text without throwing,
 * and measured_value builds on it, adding the magnitude bound and the error with its file and
 * line.
 */
#include "core/catalogue/importers/text_lines.h"

#include <charconv>
#include <cmath>

#include "core/catalogue/importers/measurement_bounds.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/quoted_field.h"

namespace quorrin {

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        // Trailing blanks leave i at the line's end with nothing after start; without this check
        // an empty word would follow the last one.
        if (i > start) {
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

std::optional<double> table_number(std::string_view text) {
    // std::from_chars takes a leading '-' but no '+'.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double x = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
    // The end check refuses a number with a tail, such as "12abc", and isfinite refuses "inf" and
    // "nan", which from_chars reads.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(x)) {
        return std::nullopt;
    }
    return x;
}

double measured_value(std::string_view text, std::string_view lead, std::string_view name,
                      const std::string& file, std::size_t line) {
    const std::optional<double> x = table_number(text);
    if (x && std::abs(*x) <= max_table_value) {
        return *x;
    }
    // x tells the two failures apart: "2e6" is a number beyond the bound of 1e6, "abc" is none.
    throw CatalogueError(
        line_location(file, line) + ": " + std::string(lead) + std::string(name) + ": " +
        quoted_field(text) +
        (x ? beyond_measurement(max_table_value, "") : std::string(" is not a number")));
}

}  // namespace quorrin
