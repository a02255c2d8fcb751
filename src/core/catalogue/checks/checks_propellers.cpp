// Propellers: where each block lies among the point rows, whether names repeat, and whether
// a block's rows run as the window draws a curve: nominal speed by nominal speed, rising
// airspeed within each.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "core/catalogue/checks/checks.h"
#include "core/catalogue/nominal_speed.h"
#include "core/catalogue/static_sheets.h"
#include "core/closest_point.h"
#include "core/errors.h"
#include "core/number_text.h"

namespace quorrin {

namespace {

struct Propeller {
    std::size_t p;
    double start;  // STARTNUM as written
    double end;    // ENDNUM as written
};

class PropellerChecks {
  public:
    PropellerChecks(const PropTables& t, const std::vector<std::string>& names,
                    std::vector<Finding>& findings)
        : t_(t), names_(names), findings_(findings) {
        rows_ = t.point_rows();
    }

    void run() {
        std::vector<Propeller> blocks;
        const std::size_t propellers = std::min(t_.STARTNUM.size(), t_.ENDNUM.size());
        for (std::size_t p = 0; p < propellers; ++p) {
            const double start = t_.STARTNUM.values[p];
            const double end = t_.ENDNUM.values[p];
            // Unusable row numbers are the reader's (and the lenient reading's) to report.
            if (!is_first_row(start) || !is_row_number(end)) {
                continue;
            }
            check_bounds(p, start, end);
            if (end >= start) {
                blocks.push_back(Propeller{p, start, end});
            }
            check_order(p, block_of(p, start, end));
        }
        check_overlaps(blocks);
        check_names();
    }

  private:
    const PropTables& t_;
    const std::vector<std::string>& names_;
    std::vector<Finding>& findings_;
    std::size_t rows_ = 0;

    std::string label(std::size_t p) const {
        std::string text = "propeller " + std::to_string(p + 1);
        if (p < names_.size()) {
            text += " (" + names_[p] + ")";
        }
        return text;
    }

    void warn(const char* kind, const char* sheet, std::size_t row, std::size_t p,
              const std::string& what) {
        findings_.push_back(Finding{kind, Finding::Severity::Warning, sheet, row, p + 1,
                                    sheet_location(sheet, row) + ": " + label(p) + ": " + what});
    }

    // The block's point rows as the window takes them; the same clamping where the tables
    // as a whole are not fit for the window (a lenient reading).
    Block block_of(std::size_t p, double start, double end) const {
        if (t_.STARTNUM.whole && t_.ENDNUM.whole) {
            return select_block(t_, p);
        }
        return block_rows(start, end, rows_);
    }

    void check_bounds(std::size_t p, double start, double end) {
        // A propeller measured only at airspeed 0 has an empty forward-flight block, ENDNUM
        // one below STARTNUM, wherever it stands.
        if (end == start - 1) {
            const Block rows = static_rows(t_, p);
            if (rows.last > rows.first) {
                return;
            }
        }
        if (end < start) {
            warn(finding_kind::end_before_start, "ENDNUM", p + 2, p,
                 "ENDNUM " + whole_text(end) + " is below STARTNUM " + whole_text(start) +
                     ", so the block is empty");
        }
        const double rows = static_cast<double>(rows_);
        if (start > rows) {
            warn(finding_kind::block_past_rows, "STARTNUM", p + 2, p,
                 "the block starts at point row " + whole_text(start) +
                     ", past the last point row " + std::to_string(rows_));
        } else if (end > rows) {
            warn(finding_kind::block_past_rows, "ENDNUM", p + 2, p,
                 "the block ends at point row " + whole_text(end) + ", past the last point row " +
                     std::to_string(rows_));
        }
    }

    // Each block that begins inside an earlier-starting one is named once, with the block
    // it runs into.
    void check_overlaps(std::vector<Propeller> blocks) {
        const auto by_start = [](const Propeller& a, const Propeller& b) {
            return a.start < b.start;
        };
        // A book's blocks are in order as a rule: then no sort is needed (linear time).
        if (!std::is_sorted(blocks.begin(), blocks.end(), by_start)) {
            std::stable_sort(blocks.begin(), blocks.end(), by_start);
        }
        const Propeller* reach = nullptr;  // the block that reaches furthest so far
        for (const Propeller& block : blocks) {
            if (reach != nullptr && block.start <= reach->end) {
                warn(finding_kind::blocks_overlap, "STARTNUM", block.p + 2, block.p,
                     "the block (point rows " + whole_text(block.start) + " to " +
                         whole_text(block.end) + ") overlaps that of " + label(reach->p) +
                         " (point rows " + whole_text(reach->start) + " to " +
                         whole_text(reach->end) + ")");
            }
            if (reach == nullptr || block.end > reach->end) {
                reach = &block;
            }
        }
    }

    void check_names() {
        std::unordered_map<std::string, std::size_t> first;  // a hash lookup: linear time
        for (std::size_t p = 0; p < names_.size(); ++p) {
            const auto [at, inserted] = first.emplace(names_[p], p);
            if (!inserted) {
                warn(finding_kind::repeated_name, "PITCH", p + 2, p,
                     "the name is that of propeller " + std::to_string(at->second + 1) +
                         " too, so the selector cannot tell them apart");
            }
        }
    }

    // The first row of the block that breaks the order: a nominal speed below the one
    // before it, or an airspeed below the previous row's within one nominal speed.
    void check_order(std::size_t p, const Block& block) {
        const std::size_t last = std::min({block.last, t_.V.size(), t_.RPM.size()});
        bool started = false;
        double low = 0;
        double high = 0;
        double previous_v = 0;
        for (std::size_t k = block.first; k < last; ++k) {
            const double v = t_.V.values[k];
            const double rpm = t_.RPM.values[k];
            if (!std::isfinite(v) || !std::isfinite(rpm)) {
                continue;  // a corrupt point, reported on its own
            }
            if (!started) {
                started = true;
                low = high = rpm;
                previous_v = v;
                continue;
            }
            const double new_low = std::min(low, rpm);
            const double new_high = std::max(high, rpm);
            // The rows of one nominal speed run by airspeed, so their RPM comes in any order
            // within the band: the band holds while the fastest is within the slowest's.
            if (within_nominal_speed(new_low, new_high)) {
                if (v < previous_v) {
                    warn(finding_kind::block_order, "V", k + 2, p,
                         "airspeed " + double_text(v) + " mph is below the previous row's " +
                             double_text(previous_v) +
                             " at the same nominal speed; order each speed's rows by airspeed");
                    return;
                }
                low = new_low;
                high = new_high;
            } else if (rpm > high) {
                low = high = rpm;
            } else {
                warn(finding_kind::block_order, "RPM", k + 2, p,
                     "RPM " + double_text(rpm) + " is below the previous nominal speed's " +
                         double_text(low) + "; order the block by RPM, then airspeed");
                return;
            }
            previous_v = v;
        }
    }
};

}  // namespace

void check_propellers(const PropTables& tables, const std::vector<std::string>& names,
                      std::vector<Finding>& findings) {
    PropellerChecks(tables, names, findings).run();
}

}  // namespace quorrin
