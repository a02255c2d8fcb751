/*
 * Searches a propeller catalogue's tables for doubtful data and reports each find with the sheet
 * row to look at. DataChecks makes four passes (airspeeds, runs, duplicates, sizes) that share the
 * tables and append to one list through warn; run then sorts that list by propeller and kind. The
 * three passes over point rows get their row ranges from block_of, so a propeller whose block
 * cannot be selected drops out of them quietly. data_warnings builds a fresh DataChecks for its
 * one run, and propeller_warnings reduces the result to the distinct kinds of each propeller.
 */
#include "core/catalogue/checks/data_checks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "core/catalogue/nominal_speed.h"
#include "core/catalogue/size_doubts.h"
#include "core/closest_point.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/units.h"

namespace quorrin {

namespace {

// Infinity needs the isfinite test; not-a-number would fail the comparison anyway.
bool positive(double x) {
    return std::isfinite(x) && x > 0;
}

// The point rows of propeller p as the window takes them, clamped to the rows that exist;
// false where the block cannot be selected.
bool block_of(const PropTables& tables, std::size_t p, std::size_t& first, std::size_t& last) {
    try {
        const Block block = select_block(tables, p);
        first = block.first;
        // A block that ends before it starts becomes empty, and one that runs past the shortest
        // column is cut there: rows 5 up to 9 with only 7 HP values give 5 up to 7. The callers
        // index all four columns without further tests because of this.
        last = std::min({std::max(block.first, block.last), tables.V.size(), tables.RPM.size(),
                         tables.HP.size(), tables.EFF.size()});
        return first < last;
    } catch (const CatalogueError&) {
        return false;
    } catch (const std::out_of_range&) {
        return false;
    }
}

std::string number(double x) {
    // An RPM of 4000 takes the whole-number text, 4000.5 the other.
    return x == std::trunc(x) ? whole_text(x) : double_text(x);
}

std::string percent(double fraction) {
    return rounded_text(100 * fraction, 1) + " %";
}

// Keeps references to the tables and names, so both must outlive the object.
class DataChecks {
  public:
    DataChecks(const PropTables& t, const std::vector<std::string>& names) : t_(t), names_(names) {}

    std::vector<DataWarning> run() {
        airspeeds();
        for (std::size_t p = 0; p < t_.STARTNUM.size(); ++p) {
            runs(p);
        }
        duplicates();
        sizes();
        // The airspeed pass reports source by source, so its warnings are not in propeller order
        // yet. Stability keeps several warnings of one kind for one propeller, such as pairs of
        // runs, in the order they were found.
        std::stable_sort(out_.begin(), out_.end(), [](const DataWarning& a, const DataWarning& b) {
            return a.propeller != b.propeller ? a.propeller < b.propeller
                                              : rank(a.kind) < rank(b.kind);
        });
        // out_ is a member, so a plain return would copy it. The move leaves the object without
        // its results, which is why it serves one run.
        return std::move(out_);
    }

  private:
    const PropTables& t_;
    const std::vector<std::string>& names_;
    std::vector<DataWarning> out_;

    // Compares the text of the kinds, not their pointers. A new kind without its own case would
    // share rank 3 with doubtful-size.
    static int rank(const char* kind) {
        const std::string k = kind;
        return k == data_check::doubtful_airspeed     ? 0
               : k == data_check::runs_disagree       ? 1
               : k == data_check::duplicate_propeller ? 2
                                                      : 3;
    }

    std::string label(std::size_t p) const {
        std::string text = "propeller " + std::to_string(p + 1);
        if (p < names_.size()) {
            text += " (\"" + names_[p] + "\")";
        }
        return text;
    }

    // Expects row, first_row and last_row already in the numbering the reader sees, while p is
    // still 0-based. Row 0 of a table is sheet row 2, below the header, so callers add 2 for row
    // and 1 for a point row.
    void warn(const char* kind, std::size_t p, const char* sheet, std::size_t row,
              std::size_t first_row, std::size_t last_row, const std::string& what) {
        out_.push_back(DataWarning{kind, p, sheet, row, first_row, last_row, what,
                                   sheet_location(sheet, row) + ": " + label(p) + ": " + what});
    }

    // doubtful-airspeed, source by source.
    void airspeeds() {
        const std::size_t propellers = t_.STARTNUM.size();
        struct Largest {
            std::size_t p;
            double v;         // mph
            std::size_t row;  // 0-based point row
            std::size_t first;
            std::size_t last;
        };
        std::map<std::string, std::vector<Largest>> by_source;
        for (std::size_t p = 0; p < propellers; ++p) {
            std::size_t first = 0;
            std::size_t last = 0;
            if (!block_of(t_, p, first, last)) {
                continue;
            }
            // Starting at -1 lets the first finite speed from 0 up replace it. The strict
            // comparison below keeps the earliest row when the largest speed occurs twice.
            Largest largest{p, -1, 0, first, last};
            for (std::size_t r = first; r < last; ++r) {
                const double v = t_.V.values[r];
                if (std::isfinite(v) && v > largest.v) {
                    largest.v = v;
                    largest.row = r;
                }
            }
            // A propeller without a positive airspeed is neither judged nor counted among the
            // others of its source.
            if (largest.v > 0) {
                const std::string source =
                    p < t_.SOURCE.size() ? source_kind(t_.SOURCE[p]) : std::string();
                by_source[source].push_back(largest);
            }
        }
        for (const auto& [source, list] : by_source) {
            // The list includes the propeller being judged, so 10 others need 11 entries. This
            // also keeps others - 1 below from wrapping under zero.
            if (list.size() < data_check::doubtful_airspeed_others + 1) {
                continue;
            }
            std::vector<double> sorted;
            sorted.reserve(list.size());
            for (const Largest& l : list) {
                sorted.push_back(l.v);
            }
            std::sort(sorted.begin(), sorted.end());
            const std::size_t others = sorted.size() - 1;
            for (const Largest& l : list) {
                // The percentile of the others: the sorted list without one copy of l.v,
                // interpolated linearly between order statistics.
                const std::size_t skip = static_cast<std::size_t>(
                    std::lower_bound(sorted.begin(), sorted.end(), l.v) - sorted.begin());
                // Steps over the removed copy without building a new list for each propeller: in
                // 10, 20, 30 with 20 taken out, skip is 1, so index 0 gives 10 and index 1 gives
                // 30. With equal speeds it does not matter which copy goes.
                const auto other = [&](std::size_t i) { return sorted[i < skip ? i : i + 1]; };
                // With 10 others h is 0.95 * 9 = 8.55, so the percentile lies 55 % of the way from
                // the ninth to the tenth speed. If those are 40 and 50 mph it is 45.5, and a
                // propeller is reported above 1.5 * 45.5 = 68.25 mph.
                const double h =
                    data_check::doubtful_airspeed_percentile * static_cast<double>(others - 1);
                const auto below = static_cast<std::size_t>(std::floor(h));
                const std::size_t above = std::min(below + 1, others - 1);
                const double percentile =
                    other(below) + (h - static_cast<double>(below)) * (other(above) - other(below));
                if (!(l.v > data_check::doubtful_airspeed_ratio * percentile)) {
                    continue;
                }
                // last is one past the block's end counted from 0, which equals the last row
                // counted from 1, so it goes in unchanged: rows 10 up to 15 are reported as 11 to
                // 15. The percentile comes from positive speeds alone, so the ratio in the text
                // has a nonzero divisor.
                warn(data_check::doubtful_airspeed, l.p, "V", l.row + 2, l.first + 1, l.last,
                     "largest airspeed " + rounded_text(l.v * metres_per_second_per_mph, 1) +
                         " m/s (point row " + std::to_string(l.row + 1) + " of " +
                         std::to_string(l.first + 1) + " to " + std::to_string(l.last) + ") is " +
                         rounded_text(l.v / percentile, 2) + " times " +
                         rounded_text(percentile * metres_per_second_per_mph, 1) +
                         " m/s, the 95th percentile of the largest airspeeds of the " +
                         std::to_string(others) + " other propellers of its source (" +
                         (source.empty() ? std::string("the catalogue") : "\"" + source + "\"") +
                         "); more than " + rounded_text(data_check::doubtful_airspeed_ratio, 1) +
                         " times is doubtful: another propeller's size?");
            }
        }
    }

    // runs-disagree: the runs of each speed band of propeller p (rows of one exact RPM),
    // compared two by two at the middle of the advance ratios both measured.
    void runs(std::size_t p) {
        std::size_t first = 0;
        std::size_t last = 0;
        if (!block_of(t_, p, first, last) || p >= t_.DIAMETER.size() ||
            t_.DIAMETER[p].kind != Cell::Kind::Number || !positive(t_.DIAMETER[p].number)) {
            return;
        }
        const double D = t_.DIAMETER[p].number * metres_per_inch;
        struct Row {
            double rpm;
            double J;
            double CT;
            std::size_t row;  // 0-based point row
        };
        std::vector<Row> rows;
        for (std::size_t r = first; r < last; ++r) {
            const double v = t_.V.values[r];
            const double rpm = t_.RPM.values[r];
            const double hp = t_.HP.values[r];
            const double eff = t_.EFF.values[r];
            // V and n are divisors below, and a CT of zero or less would not serve the relative
            // comparison, so a row needs all four values positive.
            if (!positive(v) || !positive(rpm) || !positive(hp) || !positive(eff)) {
                continue;
            }
            const double n = rpm / seconds_per_minute;
            const double V = v * metres_per_second_per_mph;
            // Thrust is efficiency times shaft power over airspeed, and CT is that thrust over rho
            // n^2 D^4, with n in revolutions per second. J is V / (n D): 12.7 m/s at 6000 RPM with
            // a 10 in propeller gives 12.7 / (100 * 0.254) = 0.5.
            const double CT =
                eff * hp * watts_per_horsepower / (V * rho_ref * n * n * std::pow(D, 4));
            rows.push_back({rpm, V / (n * D), CT, r});
        }
        // Puts the points of one RPM side by side with J ascending. The search for runs below
        // needs the first, and compare needs the second to read a run's J range from its two ends.
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return a.rpm != b.rpm ? a.rpm < b.rpm : a.J < b.J;
        });
        // Same order as rows, so the band limits found in this list are also indices into rows.
        std::vector<double> rpm(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rpm[i] = rows[i].rpm;
        }
        for (std::size_t start = 0; start < rows.size();) {
            const std::size_t end = nominal_speed_band_end(rpm, start);
            // The runs of the band: stretches of one RPM, each by J.
            std::vector<std::pair<std::size_t, std::size_t>> band;
            for (std::size_t i = start; i < end;) {
                std::size_t j = i + 1;
                while (j < end && rows[j].rpm == rows[i].rpm) {
                    ++j;
                }
                // A single point has no stretch of J to interpolate in. A band with three points
                // at 3998 RPM, one at 4000 and four at 4002 therefore leaves two runs and one
                // comparison.
                if (j - i >= 2) {
                    band.emplace_back(i, j);
                }
                i = j;
            }
            // Takes each pair once, so three runs give three comparisons and possibly three
            // warnings. The second run of a pair has the higher RPM.
            for (std::size_t a = 0; a < band.size(); ++a) {
                for (std::size_t b = a + 1; b < band.size(); ++b) {
                    compare(p, rows, band[a], band[b]);
                }
            }
            start = end;
        }
    }

    // A template because Row is local to runs and cannot be named here. Both ranges are half-open,
    // hold at least two rows and are sorted by J.
    template <typename Rows>
    void compare(std::size_t p, const Rows& rows, std::pair<std::size_t, std::size_t> a,
                 std::pair<std::size_t, std::size_t> b) {
        const double low = std::max(rows[a.first].J, rows[b.first].J);
        const double high = std::min(rows[a.second - 1].J, rows[b.second - 1].J);
        // Runs that share no J, or touch at a single one, are not compared. Ranges 0.2 to 0.6 and
        // 0.4 to 0.8 share 0.4 to 0.6 and are compared at J 0.5.
        if (!(high > low)) {
            return;
        }
        const double J = low + (high - low) / 2;
        const auto at = [&](std::pair<std::size_t, std::size_t> run) {
            for (std::size_t i = run.first; i + 1 < run.second; ++i) {
                // Two points with the same J are passed over, since their difference is the
                // divisor. Between CT 0.10 at J 0.4 and 0.08 at J 0.6, J 0.5 gives 0.09.
                if (rows[i].J <= J && J <= rows[i + 1].J && rows[i + 1].J > rows[i].J) {
                    return rows[i].CT + (J - rows[i].J) * (rows[i + 1].CT - rows[i].CT) /
                                            (rows[i + 1].J - rows[i].J);
                }
            }
            return std::numeric_limits<double>::quiet_NaN();
        };
        const double ct_a = at(a);
        const double ct_b = at(b);
        const double larger = std::max(std::abs(ct_a), std::abs(ct_b));
        if (!std::isfinite(ct_a) || !std::isfinite(ct_b) || !(larger > 0)) {
            return;
        }
        // Relative to the larger magnitude, so the order of the runs does not matter: 0.100
        // against 0.094 is 6 % apart and reported, 0.100 against 0.096 is 4 % and passes.
        const double apart = std::abs(ct_a - ct_b) / larger;
        if (!(apart > data_check::runs_disagree_fraction)) {
            return;
        }
        // Sorting by J lost the sheet order, so the extent in the sheet is searched for over both
        // runs. It can also span rows of other runs that lie between them.
        std::size_t first = rows[a.first].row;
        std::size_t last = rows[a.first].row;
        for (const auto& run : {a, b}) {
            for (std::size_t i = run.first; i < run.second; ++i) {
                first = std::min(first, rows[i].row);
                last = std::max(last, rows[i].row);
            }
        }
        warn(data_check::runs_disagree, p, "RPM", rows[b.first].row + 2, first + 1, last + 1,
             "the runs at " + number(rows[a.first].rpm) + " and " + number(rows[b.first].rpm) +
                 " RPM (point rows " + std::to_string(first + 1) + " to " +
                 std::to_string(last + 1) + ") give CT " + rounded_text(ct_a, 4) + " and " +
                 rounded_text(ct_b, 4) + " at J " + rounded_text(J, 3) + ", " + percent(apart) +
                 " apart (more than " + percent(data_check::runs_disagree_fraction) + ")");
    }

    // duplicate-propeller: a later entry of the same name with the same points.
    void duplicates() {
        // Besides turning the check off without names, this makes names_[p] valid for every
        // propeller below.
        if (names_.size() < t_.STARTNUM.size()) {
            return;
        }
        std::map<std::string, std::vector<std::size_t>> by_name;
        for (std::size_t p = 0; p < t_.STARTNUM.size(); ++p) {
            std::size_t first = 0;
            std::size_t last = 0;
            if (!block_of(t_, p, first, last)) {
                continue;
            }
            std::vector<std::size_t>& earlier = by_name[names_[p]];
            for (const std::size_t q : earlier) {
                std::size_t q_first = 0;
                std::size_t q_last = 0;
                // The result can be ignored: q entered the list only after block_of had succeeded
                // for it on the same tables.
                block_of(t_, q, q_first, q_last);
                if (same_points(first, last, q_first, q_last)) {
                    warn(data_check::duplicate_propeller, p, "STARTNUM", p + 2, first + 1, last,
                         "the same name and the same " + plural(last - first, "point", "points") +
                             " (point rows " + std::to_string(first + 1) + " to " +
                             std::to_string(last) + ") as " + label(q) + " (point rows " +
                             std::to_string(q_first + 1) + " to " + std::to_string(q_last) + ")");
                    // Earlier entries are tried in catalogue order, so one warning names the first
                    // match: of three identical entries, the second and the third both point to
                    // the first.
                    break;
                }
            }
            earlier.push_back(p);
        }
    }

    // Values must be equal exactly and in the same order. Not-a-number differs from itself, so a
    // block holding one matches nothing.
    bool same_points(std::size_t a, std::size_t a_end, std::size_t b, std::size_t b_end) const {
        if (a_end - a != b_end - b) {
            return false;
        }
        for (std::size_t i = 0; i < a_end - a; ++i) {
            if (t_.V.values[a + i] != t_.V.values[b + i] ||
                t_.RPM.values[a + i] != t_.RPM.values[b + i] ||
                t_.HP.values[a + i] != t_.HP.values[b + i] ||
                t_.EFF.values[a + i] != t_.EFF.values[b + i]) {
                return false;
            }
        }
        return true;
    }

    void sizes() {
        for (const SizeDoubt& doubt : doubtful_sizes(t_)) {
            // The zeros mark a warning that concerns no point rows. The sheet has one row for each
            // propeller, hence the propeller's index plus 2.
            warn(data_check::doubtful_size, doubt.propeller, doubt.sheet, doubt.propeller + 2, 0, 0,
                 doubt.message);
        }
    }
};

}  // namespace

std::string source_kind(const std::string& source) {
    // Without " (" find returns npos, and substr then keeps the whole text.
    return source.substr(0, source.find(" ("));
}

std::vector<DataWarning> data_warnings(const PropTables& tables,
                                       const std::vector<std::string>& names) {
    return DataChecks(tables, names).run();
}

std::vector<std::vector<std::string>> propeller_warnings(const PropTables& tables,
                                                         const std::vector<std::string>& names) {
    std::vector<std::vector<std::string>> out(tables.STARTNUM.size());
    for (const DataWarning& w : data_warnings(tables, names)) {
        if (w.propeller >= out.size()) {
            continue;
        }
        std::vector<std::string>& kinds = out[w.propeller];
        // Compares text, since kinds holds strings. The warnings arrive sorted, so each list comes
        // out in rank order, and two disagreeing pairs of runs leave one entry.
        if (std::find(kinds.begin(), kinds.end(), w.kind) == kinds.end()) {
            kinds.emplace_back(w.kind);
        }
    }
    return out;
}

}  // namespace quorrin
