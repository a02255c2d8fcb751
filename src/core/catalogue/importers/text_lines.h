// Lines, words and plain numbers of the whitespace-separated text tables that the UIUC run
// files and the maker's performance tables are written in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrin {

// Calls each(line, number) for the lines of text, without their line end ("\n" or "\r\n"),
// numbered from 1, until it returns false.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
    std::size_t start = 0;
    std::size_t number = 1;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!each(line, number)) {
            return;
        }
        start = end + 1;
        ++number;
    }
}

// The words of a line, separated by blanks and tabs.
std::vector<std::string_view> words(std::string_view line);

// The whole text as a finite decimal number ("+" allowed in front, as these tables write
// it), or nothing.
std::optional<double> table_number(std::string_view text);

// The largest magnitude a value of a measurement table may have (coefficients, efficiencies,
// RPMs, airspeeds, thrusts and powers, sizes): no measurement of a propeller comes near it,
// and with every input below it the airspeed and power computed from a point stay finite, so
// a damaged value is refused where it stands.
inline constexpr double max_table_value = 1e6;

// A value of such a table: table_number within max_table_value. Throws CatalogueError at
// file:line, naming what the value is (lead and name: "column " and "J"; the two parts are
// joined only for the message), when the text is no number or beyond the bound.
double measured_value(std::string_view text, std::string_view lead, std::string_view name,
                      const std::string& file, std::size_t line);

}  // namespace quorrin
