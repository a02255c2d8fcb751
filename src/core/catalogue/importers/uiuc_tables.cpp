/*
 * Turns gathered propellers, with their runs and static points, into the catalogue's column
 * arrays. Propellers are put in size order through an index list, given pitch texts that tell
 * apart those of one diameter, and then written one after another. For each, coefficients become
 * physical values, runs are grouped by nominal speed and the points are appended to shared V, RPM,
 * HP and EFF columns. STARTNUM and ENDNUM say which stretch of those columns belongs to which
 * propeller, so all per-propeller columns must be filled in the same order.
 */
#include "core/catalogue/importers/uiuc_tables.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "core/catalogue/layout.h"
#include "core/catalogue/nominal_speed.h"
#include "core/catalogue/static_sheets.h"
#include "core/units.h"

namespace quorrin::uiuc {

namespace {

// One row of the run columns: airspeed in mph, shaft speed, power in horsepower, and the
// efficiency just as it was read.
struct Point {
    double v_mph, rpm, hp, eff;
};

Cell number_cell(double x) {
    Cell c;
    c.kind = Cell::Kind::Number;
    c.number = x;
    return c;
}

Cell text_cell(std::string s) {
    Cell c;
    c.kind = Cell::Kind::Text;
    c.text = std::move(s);
    return c;
}

// Undoes the coefficients J = V / (n D) and CP = P / (rho n^3 D^5), with n in revolutions per
// second and D in metres. At 6000 rpm n is 100, so J = 0.5 on a 0.254 m propeller gives 12.7 m/s,
// about 28.4 mph.
Point convert(const RawPoint& raw, double rpm, double diameter_m) {
    const double n = rpm / seconds_per_minute;
    const double v = raw.J * n * diameter_m;
    const double d5 = diameter_m * diameter_m * diameter_m * diameter_m * diameter_m;
    const double power = raw.CP * rho_ref * n * n * n * d5;
    return {v / metres_per_second_per_mph, rpm, power / watts_per_horsepower, raw.eta};
}

// Thrust is CT rho n^2 D^4 and power CP rho n^3 D^5, left unconverted, unlike the horsepower of
// the run points. Points at equal RPM keep their input order.
std::vector<StaticPoint> static_block(std::vector<RawStatic> raw, double diameter_m) {
    std::stable_sort(raw.begin(), raw.end(),
                     [](const RawStatic& a, const RawStatic& b) { return a.rpm < b.rpm; });
    const double d4 = diameter_m * diameter_m * diameter_m * diameter_m;
    std::vector<StaticPoint> out;
    out.reserve(raw.size());
    for (const RawStatic& r : raw) {
        const double n = r.rpm / seconds_per_minute;
        out.push_back(StaticPoint{r.rpm, r.CT * rho_ref * n * n * d4,
                                  r.CP * rho_ref * n * n * n * d4 * diameter_m});
    }
    return out;
}

// The block of one propeller in catalogue order.
std::vector<Point> block(std::vector<Run> runs, double diameter_m) {
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& a, const Run& b) { return a.rpm < b.rpm; });
    // A run left without points (a volume export's static row, all its points dropped)
    // measured nothing at its speed, so it opens no nominal speed either.
    std::erase_if(runs, [](const Run& run) { return run.points.empty(); });
    // Filled after the sort and the erase, so that rpm[i] belongs to runs[i] and the band ends
    // found below index both.
    std::vector<double> rpm;
    rpm.reserve(runs.size());
    for (const Run& run : runs) {
        rpm.push_back(run.rpm);
    }
    std::vector<Point> out;
    for (std::size_t first = 0; first < runs.size();) {
        // The end is exclusive and has to lie beyond first, or the loop would not advance.
        const std::size_t end = nominal_speed_band_end(rpm, first);
        const std::size_t group_start = out.size();
        for (std::size_t r = first; r < end; ++r) {
            for (const RawPoint& raw : runs[r].points) {
                out.push_back(convert(raw, runs[r].rpm, diameter_m));
            }
        }
        // Sorts only the group just added, so runs of one nominal speed interleave by airspeed
        // while each point keeps its own run's RPM.
        std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(group_start), out.end(),
                         [](const Point& a, const Point& b) { return a.v_mph < b.v_mph; });
        first = end;
    }
    return out;
}

// Whether each of names[first, end) is shared by another of them.
std::vector<bool> shared_names(const std::vector<std::string>& names, std::size_t first,
                               std::size_t end) {
    // The keys are views into names, which must stay unchanged while the counts are in use. The
    // result is indexed from first, not from zero.
    std::unordered_map<std::string_view, int> count;
    for (std::size_t i = first; i < end; ++i) {
        ++count[names[i]];
    }
    std::vector<bool> shared;
    for (std::size_t i = first; i < end; ++i) {
        shared.push_back(count[names[i]] > 1);
    }
    return shared;
}

}  // namespace

PropTables to_tables(std::vector<Gathered> gathered, std::vector<std::string>* labels) {
    // The size order, as indices: the propellers themselves stay where they are.
    std::vector<std::size_t> order(gathered.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Propeller& x = gathered[a].propeller;
        const Propeller& y = gathered[b].propeller;
        // Diameter has to be compared first: the naming below relies on equal diameters being
        // neighbours.
        return std::tie(x.diameter_in, x.pitch_is_angle, x.pitch, x.family, x.blades, x.variant,
                        x.diameter_m) < std::tie(y.diameter_in, y.pitch_is_angle, y.pitch, y.family,
                                                 y.blades, y.variant, y.diameter_m);
    });
    // Takes a position in size order, not an index into gathered.
    auto propeller = [&](std::size_t i) -> Gathered& { return gathered[order[i]]; };

    // Every pitch text carries the family; names that two propellers would still share get
    // the variant and blade count, then the size as named (millimetre sizes rounded alike).
    std::vector<std::string> pitches;
    pitches.reserve(gathered.size());
    for (std::size_t i = 0; i < gathered.size(); ++i) {
        const Propeller& p = propeller(i).propeller;
        pitches.push_back(p.pitch_text + " " + p.family);
        // A specimen of a propeller ("spec2") is another propeller: its name says so.
        if (p.variant.rfind("spec", 0) == 0) {
            pitches.back() += " " + p.variant;
        }
    }
    // A name is its diameter and pitch text; in size order the propellers of one diameter
    // follow one another, so names are told apart within each such run.
    for (std::size_t first = 0; first < gathered.size();) {
        const double diameter = propeller(first).propeller.diameter_in;
        std::size_t end = first + 1;
        while (end < gathered.size() && propeller(end).propeller.diameter_in == diameter) {
            ++end;
        }
        if (end - first > 1) {
            const std::vector<bool> shared = shared_names(pitches, first, end);
            for (std::size_t i = first; i < end; ++i) {
                if (shared[i - first]) {
                    const Propeller& p = propeller(i).propeller;
                    // Built anew rather than appended to, since a "spec2" may be there already.
                    // Two- and three-bladed da4022 5x3.75 both start as "3.75 da4022"; the second
                    // becomes "3.75 da4022 3b".
                    pitches[i] = p.pitch_text + " " + p.family_and_variant();
                }
            }
            const std::vector<bool> still_shared = shared_names(pitches, first, end);
            for (std::size_t i = first; i < end; ++i) {
                if (still_shared[i - first]) {
                    // Sizes 130x70 and 130x70.1 mm of family ef both read "2.76 ef" at 5.12 in;
                    // the size text parts them.
                    pitches[i] += " " + propeller(i).propeller.size_text;
                }
            }
        }
        first = end;
    }

    PropTables t;
    std::size_t points = 0;
    // Counted before the runs are moved out below.
    for (const Gathered& g : gathered) {
        for (const Run& run : g.runs) {
            points += run.points.size();
        }
    }
    for (NumberArray* a : {&t.STARTNUM, &t.ENDNUM}) {
        a->values.reserve(gathered.size());
    }
    for (NumberArray* a : {&t.V, &t.RPM, &t.HP, &t.EFF}) {
        a->values.reserve(points);
    }
    t.DIAMETER.reserve(gathered.size());
    t.PITCH.reserve(gathered.size());
    t.SOURCE.reserve(gathered.size());
    for (std::size_t i = 0; i < gathered.size(); ++i) {
        Gathered& g = propeller(i);
        const Propeller& p = g.propeller;
        if (labels != nullptr) {
            labels->push_back(p.label());
        }
        const std::vector<Point> points = block(std::move(g.runs), p.diameter_m);
        t.DIAMETER.push_back(number_cell(p.diameter_in));
        t.PITCH.push_back(text_cell(std::move(pitches[i])));
        append_static_block(t, static_block(std::move(g.static_points), p.diameter_m));
        t.SOURCE.push_back(std::move(g.source));
        // Row numbers count from 1 and ENDNUM is inclusive: after 10 rows, a propeller with 3
        // points gets 11 and 13. One without points gets 11 and 10, an end below its start.
        t.STARTNUM.values.push_back(static_cast<double>(t.V.size() + 1));
        for (const Point& point : points) {
            t.V.values.push_back(point.v_mph);
            t.RPM.values.push_back(point.rpm);
            t.HP.values.push_back(point.hp);
            t.EFF.values.push_back(point.eff);
        }
        t.ENDNUM.values.push_back(static_cast<double>(t.V.size()));
    }
    auto whole = [](const NumberArray& a) {
        // An empty array counts as whole, as all_of is true for no elements.
        return std::all_of(a.values.begin(), a.values.end(), is_row_number);
    };
    for (NumberArray* a : {&t.STARTNUM, &t.ENDNUM, &t.V, &t.RPM, &t.HP, &t.EFF}) {
        a->whole = whole(*a);
    }
    drop_empty_static_sheets(t);
    return t;
}

}  // namespace quorrin::uiuc
