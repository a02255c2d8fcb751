#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue/importers/uiuc_names.h"

namespace quorrin::uiuc {

// One measured point as the files give it: advance ratio, thrust and power coefficients
// and efficiency, all dimensionless.
struct RawPoint {
    double J = 0.0;
    double CT = 0.0;
    double CP = 0.0;
    double eta = 0.0;
};

// The points of one run: one propeller at one RPM, tunnel speed swept.
struct Run {
    Propeller propeller;
    double rpm = 0.0;
    std::vector<RawPoint> points;
};

// Reads a run file's text: a header line "J CT CP eta", then four numbers a line, separated
// by blanks or tabs, LF or CRLF line ends, blank lines ignored. Throws CatalogueError
// naming the file and line.
std::vector<RawPoint> parse_run_file(const std::string& text, const std::string& file);

// What a CSV file is, told by its header.
enum class CsvKind { VolumeExport, Geometry, Other };
CsvKind csv_kind(const std::string& text);

// Reads a volume export (PropName,BladeName,Family,B,D,P,J,N,CT,CP,eta): the rows of one
// propeller at one N form a run. Rows whose PropName gives no usable size are counted in
// no_size, with their number of rows. Throws CatalogueError naming the file and line.
struct VolumeExport {
    std::vector<Run> runs;
    std::vector<std::pair<std::string, std::size_t>> no_size;
};
VolumeExport parse_volume_export(const std::string& text, const std::string& file);

}  // namespace quorrin::uiuc
