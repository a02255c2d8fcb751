/*
 * Turns names, numbers and design points into text for output, and lines up table cells in
 * columns. The header functions build on each other: write_header_lines calls write_points_line,
 * which formats points through point_text and density_text. ColumnLayout works in two passes:
 * measure must have seen every row before write prints the first, or a later, wider cell would
 * fall out of line.
 */
#include "cli/output_text.h"

#include <algorithm>

#include "core/name_text.h"
#include "core/number_text.h"

namespace quorrin::cli {

std::string printable(const std::string& text) {
    return printable_name(text);
}

std::string json_text(std::string dumped) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(dumped.size());
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        const auto c = static_cast<unsigned char>(dumped[i]);
        // A C1 character takes two bytes in UTF-8, C2 and then 80 to 9F, so the test looks one
        // byte ahead. At the last byte next is 0, which matches no C1 character.
        const auto next = i + 1 < dumped.size() ? static_cast<unsigned char>(dumped[i + 1]) : 0;
        if (c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F)) {
            // In this range the second byte equals the code point: C2 85 is U+0085, whose halves 8
            // and 5 index hex. The extra step of i skips that second byte.
            const unsigned code = c == 0x7F ? c : next;
            out += "\\u00";
            out += hex[code >> 4];
            out += hex[code & 0xF];
            i += c == 0x7F ? 0 : 1;
        } else {
            out += dumped[i];
        }
    }
    return out;
}

std::size_t display_width(const std::string& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx; counting the others gives one per code
    // point.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string density_text(double density) {
    return double_text(round_to_significant(density, 4));
}

std::string point_text(const DesignPoint& point) {
    return double_text(point.thrust) + " N at " + double_text(point.velocity) + " m/s, density " +
           density_text(point.density) + " kg/m^3";
}

void write_points_line(std::ostream& out, const std::vector<DesignPoint>& points) {
    if (points.empty()) {
        return;  // a mission states its phases itself
    }
    if (points.size() == 1) {
        out << "Design point: " << point_text(points[0]);
    } else {
        out << "Design points:";
        for (std::size_t k = 0; k < points.size(); ++k) {
            out << (k == 0 ? " " : "; ") << k + 1 << ") " << point_text(points[k]);
        }
    }
    out << '\n';
}

void ColumnLayout::measure(const std::vector<std::string>& row) {
    // Rows may differ in length: the widths grow to the longest row and never shrink.
    widths_.resize(std::max(widths_.size(), row.size()), 0);
    for (std::size_t c = 0; c < row.size(); ++c) {
        widths_[c] = std::max(widths_[c], display_width(row[c]));
    }
}

void ColumnLayout::write(std::ostream& out, const std::vector<std::string>& row,
                         const std::string& note) const {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
        const std::string& text = row[c];
        const std::size_t width = c < widths_.size() ? widths_[c] : 0;
        // The std::min keeps the unsigned subtraction from wrapping round when a cell is wider
        // than its column was measured; such a cell gets no padding.
        const std::string pad(width - std::min(width, display_width(text)), ' ');
        line += c == 0 ? pad + text : text + pad;
        line += "  ";
    }
    line += note;
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    out << line << '\n';
}

void write_header_lines(std::ostream& out, const std::string& catalogue,
                        const std::vector<DesignPoint>& points, std::optional<double> density,
                        const std::string& density_origin, bool filtered, std::size_t left_out,
                        std::size_t propellers) {
    out << "Catalogue: " << printable(catalogue) << '\n';
    write_points_line(out, points);
    if (density && !density_origin.empty()) {
        out << "Density: " << density_text(*density) << " kg/m^3 from the " << density_origin
            << '\n';
    }
    if (filtered) {
        out << "Filters: " << left_out << " of " << plural(propellers, "propeller", "propellers")
            << " left out\n";
    }
}

}  // namespace quorrin::cli
