// Point rows: every cell of V, RPM, HP and EFF that the calculation cannot use or would turn
// into a wrong thrust, torque or efficiency.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/catalogue/checks/checks.h"
#include "core/errors.h"
#include "core/number_text.h"

namespace quorrin {

namespace {

// Point row k (0-based) stands in sheet row k + 2, below the header.
std::size_t sheet_row(std::size_t k) {
    return k + 2;
}

std::string where(const char* sheet, std::size_t k) {
    return sheet_location(sheet, sheet_row(k));
}

void warn(std::vector<Finding>& findings, const char* kind, const char* sheet, std::size_t k,
          const std::string& what) {
    findings.push_back(Finding{kind, Finding::Severity::Warning, sheet, sheet_row(k), 0,
                               where(sheet, k) + ": " + what});
}

// A cell that holds no finite number: empty (or missing where a longer point sheet has the
// row), or infinite. Text cells never get here: the reader refuses them, and the lenient
// reading reports them and leaves not-a-number in their place.
bool corrupt(const NumberArray& table, const char* sheet, std::size_t k,
             std::vector<Finding>& findings) {
    const bool missing = k >= table.size();
    const double value = missing ? NAN : table.values[k];
    if (std::isfinite(value)) {
        return false;
    }
    const std::string what = missing             ? "no value, but another point sheet has this row"
                             : std::isnan(value) ? "empty cell where a point needs a number"
                                                 : "the number is not finite";
    findings.push_back(Finding{finding_kind::corrupt_point, Finding::Severity::Error, sheet,
                               sheet_row(k), 0, where(sheet, k) + ": " + what});
    return true;
}

}  // namespace

void check_points(const PropTables& t, std::vector<Finding>& findings) {
    const std::size_t rows = t.point_rows();
    // Sound rows are the rule: one test of all four values passes them by (a not-a-number
    // fails every comparison, so it takes the detailed path below).
    const std::size_t common = std::min({t.V.size(), t.RPM.size(), t.HP.size(), t.EFF.size()});
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < rows; ++k) {
        if (k < common) {
            const double v = t.V.values[k];
            const double rpm = t.RPM.values[k];
            const double hp = t.HP.values[k];
            const double eff = t.EFF.values[k];
            if (v > 0 && v < inf && rpm > 0 && rpm < inf && hp > 0 && hp < inf && eff >= 0 &&
                eff <= 1) {
                continue;
            }
        }
        if (!corrupt(t.V, "V", k, findings)) {
            const double v = t.V.values[k];
            if (v == 0) {
                warn(findings, finding_kind::static_row, "V", k,
                     "airspeed 0 (a static row): its thrust cannot be derived from efficiency");
            } else if (v < 0) {
                warn(findings, finding_kind::airspeed, "V", k,
                     "airspeed " + double_text(v) + " mph is negative");
            }
        }
        if (!corrupt(t.RPM, "RPM", k, findings) && t.RPM.values[k] <= 0) {
            warn(findings, finding_kind::rpm, "RPM", k,
                 "RPM " + double_text(t.RPM.values[k]) + " is not positive");
        }
        if (!corrupt(t.HP, "HP", k, findings) && t.HP.values[k] <= 0) {
            warn(findings, finding_kind::power, "HP", k,
                 "power " + double_text(t.HP.values[k]) + " hp is not positive");
        }
        if (!corrupt(t.EFF, "EFF", k, findings)) {
            const double eff = t.EFF.values[k];
            if (eff < 0 || eff > 1) {
                warn(findings, finding_kind::efficiency_range, "EFF", k,
                     "efficiency " + double_text(eff) + " is outside 0 to 1");
            }
        }
    }
}

}  // namespace quorrin
