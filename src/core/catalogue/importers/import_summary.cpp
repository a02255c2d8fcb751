/*
 * Turns finished catalogue tables, or a list of skipped files, into short report text.
 * catalogue_summary joins counts with the ranges range_text scans out of whole columns, and leaves
 * out an airspeed or RPM range that comes back empty; skipped_files works alone.
 */
#include "core/catalogue/importers/import_summary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/catalogue/static_sheets.h"
#include "core/number_text.h"

namespace quorrin {

namespace {

// "2.42 to 55.23 mph"; empty when the column holds no finite value.
std::string range_text(const NumberArray& column, int decimals, std::string_view unit) {
    // The limits start crossed, so the first finite value replaces both. A column without one
    // keeps low above high, which the test after the loop takes as nothing to show.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const double x : column.values) {
        if (std::isfinite(x)) {
            low = std::min(low, x);
            high = std::max(high, x);
        }
    }
    if (!(low <= high)) {
        return {};
    }
    std::string text = rounded_text(low, decimals);
    // Compared as rounded text, so 2999.8 and 3000.2 without decimals give "3000 RPM", not "3000
    // to 3000 RPM".
    if (rounded_text(high, decimals) != text) {
        text += " to " + rounded_text(high, decimals);
    }
    return text + " " + std::string(unit);
}

}  // namespace

std::string catalogue_summary(const PropTables& tables) {
    const std::size_t points = tables.point_rows();
    std::string text = plural(tables.DIAMETER.size(), "propeller", "propellers") + ", " +
                       plural(points, "point", "points");
    const std::string airspeed = range_text(tables.V, 2, "mph");
    const std::string rpm = range_text(tables.RPM, 0, "RPM");
    if (!airspeed.empty()) {
        text += ", airspeed " + airspeed;
    }
    if (!rpm.empty()) {
        text += ", " + rpm;
    }
    if (!tables.S_RPM.values.empty()) {
        text += "; static data for " +
                plural(static_propellers(tables), "propeller", "propellers") + " (" +
                plural(tables.S_RPM.size(), "point", "points") + ", " +
                range_text(tables.S_RPM, 0, "RPM") + ")";
    }
    return text;
}

std::string skipped_files(const std::vector<std::string>& files) {
    constexpr std::size_t named = 3;
    std::string out;
    for (std::size_t i = 0; i < files.size() && i < named; ++i) {
        out += (i == 0 ? "" : "; ") + files[i];
    }
    // Five files give three entries and then "; and 2 files more".
    if (files.size() > named) {
        out += "; and " + plural(files.size() - named, "file more", "files more");
    }
    return out;
}

}  // namespace quorrin
