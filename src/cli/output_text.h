#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/ranking.h"

namespace quorrin::cli {

// A name from a workbook as it may be shown on a terminal: control characters (which
// could move the cursor or switch the terminal's modes) become '?' (core/name_text.h, the
// rule the csv output follows too).
std::string printable(const std::string& text);

// A JSON document's text as nlohmann::json dumped it, with the control characters it leaves
// raw escaped as well: DEL and C1 (U+0080 to U+009F, which a terminal may take as the start
// of a command sequence) become \u007f and \u0080 to \u009f, as the C0 ones already are.
// Those bytes occur only inside the document's strings, so the values read back the same.
std::string json_text(std::string dumped);

// Display width of UTF-8 text, one column per code point.
std::size_t display_width(const std::string& text);

// A density for a header line, to four significant digits (one from the standard
// atmosphere has sixteen): "1.058". csv and json keep every digit.
std::string density_text(double density);

// "2.0 N at 15.0 m/s, density 1.2 kg/m^3"
std::string point_text(const DesignPoint& point);

// The header line of the design point or points: "Design point: ..." or
// "Design points: 1) ...; 2) ...".
void write_points_line(std::ostream& out, const std::vector<DesignPoint>& points);

// The lines both rank tables start with: the catalogue, the design point(s), where the
// density came from (when it was given by --density or found by --altitude) and, when a
// filter was given, how many of the catalogue's propellers it left out.
void write_header_lines(std::ostream& out, const std::string& catalogue,
                        const std::vector<DesignPoint>& points, std::optional<double> density,
                        const std::string& density_origin, bool filtered, std::size_t left_out,
                        std::size_t propellers);

// Rows of cells in aligned columns, two blanks apart, the first column right-aligned and
// the rest left-aligned; each line followed by its note (if any) and stripped of trailing
// blanks. Every row is measured first, then written, one row at a time.
class ColumnLayout {
  public:
    void measure(const std::vector<std::string>& row);
    void write(std::ostream& out, const std::vector<std::string>& row,
               const std::string& note) const;

  private:
    std::vector<std::size_t> widths_;
};

}  // namespace quorrin::cli
