#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/catalogue/importers/uiuc_names.h"
#include "core/catalogue/sheet_room.h"

namespace quorrin::uiuc {

// One measured point as the files give it: advance ratio, thrust and power coefficients
// and efficiency, all dimensionless.
struct RawPoint {
    double J = 0.0;
    double CT = 0.0;
    double CP = 0.0;
    double eta = 0.0;
};

// One static point as a static file gives it: RPM with the thrust and power coefficients
// at airspeed 0.
struct RawStatic {
    double rpm = 0.0;
    double CT = 0.0;
    double CP = 0.0;
    auto operator<=>(const RawStatic&) const = default;
};

// The points of one run: one propeller at one RPM, tunnel speed swept.
struct Run {
    Propeller propeller;
    double rpm = 0.0;
    std::vector<RawPoint> points;
    // A volume export's static rows (J = 0) of this propeller at this measured RPM.
    std::vector<RawStatic> static_points;
};

// A run file's points, and the mean RPM measured over the run when the file gives it in
// a line "RPM average = 3030" before the header (the RPM in the file name is nominal).
struct RunFile {
    std::vector<RawPoint> points;
    std::optional<double> rpm_average;
    std::size_t rpm_average_line = 0;  // the line that gives it
};

// The numbers of these files are values of a measurement table (text_lines.h): a value that
// is no number or beyond any measured value is refused at its line. Given room, each parser
// takes a row of the catalogue's sheets for every point it reads that the import keeps
// (J and eta above 0; static points with RPM, CT and CP above 0), and so refuses the line
// whose point no sheet has room for.

// Reads a run file's text: an optional "RPM average = N" line, a header line "J CT CP eta",
// then four numbers a line, separated by blanks or tabs, LF or CRLF line ends, blank lines
// and a UTF-8 byte order mark ignored. Throws CatalogueError naming the file and line, also
// for a second "RPM average" line.
RunFile parse_run_file(const std::string& text, const std::string& file, SheetRoom* room = nullptr);

// Reads a static file's text: a header line "RPM CT CP", then three numbers a line, blanks,
// line ends and a byte order mark as in run files. Throws CatalogueError naming the file
// and line.
std::vector<RawStatic> parse_static_file(const std::string& text, const std::string& file,
                                         SheetRoom* room = nullptr);

// What a .txt data file holds, told by its first line that is neither blank nor the
// "RPM average" line: "J CT CP eta" a run, "RPM CT CP" a static test, a line starting
// with "r/R" a blade geometry; anything else is no file of the data's layout. Empty: no
// such line at all.
enum class TextKind { Run, Static, Geometry, Other, Empty };
TextKind text_kind(const std::string& text);

// What a CSV file is, told by its header.
enum class CsvKind { VolumeExport, Geometry, Other };
CsvKind csv_kind(const std::string& text);

// Reads a volume export (PropName,BladeName,Family,B,D,P,J,N,CT,CP,eta): the rows of one
// propeller at one N form a run; a row at J = 0 is a static point of the run, at its N. Rows whose
// PropName gives no usable size are counted in no_size, with their number of rows. Throws
// CatalogueError naming the file and line.
struct VolumeExport {
    std::vector<Run> runs;
    std::vector<std::pair<std::string, std::size_t>> no_size;
};
VolumeExport parse_volume_export(std::string_view text, const std::string& file,
                                 SheetRoom* room = nullptr);

}  // namespace quorrin::uiuc
