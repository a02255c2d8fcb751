/*
 * Merges measured points into one entry for each pair of propeller and source kind, then lays the
 * entries out as catalogue tables. add and add_static find or create the entry through entry_for
 * and append through add_new, which drops exact repeats. tables walks the entries in the order
 * they were created and leaves the book unchanged. Whether a pitch text needs its variant depends
 * on how many entries share the name, so it is settled only when tables runs.
 */
#include "core/catalogue/importers/stand_book.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "core/catalogue/nominal_speed.h"

namespace quorrin {

namespace {

// Clears whole at the first value that is not a whole number, and never sets it back. Infinity
// needs its own test, because it equals its own truncation.
void add_number(NumberArray& column, double value) {
    column.values.push_back(value);
    if (!std::isfinite(value) || value != std::trunc(value)) {
        column.whole = false;
    }
}

}  // namespace

void StandBook::reserve(std::size_t propellers) {
    if (entries_.empty()) {
        entries_.reserve(propellers);
        entry_of_.reserve(propellers);
        name_group_of_.reserve(propellers);
        sharing_name_.reserve(propellers);
    }
}

// Walks the next_same chain from the propeller's first entry; a miss appends an entry and links it
// to the last one visited. The reference returned is good only until entries_ grows again.
StandBook::Entry& StandBook::entry_for(const StandPropeller& propeller,
                                       const std::string& source_kind, const std::string& input) {
    // The propeller's entries (one a source kind) chained from the first.
    const auto [first, fresh] = entry_of_.emplace(propeller, entries_.size());
    // The size serves both as the mark for not found and as the index of the entry about to be
    // appended, the same number the emplace stores for a new propeller.
    std::size_t at = entries_.size();
    std::size_t last = entries_.size();
    if (!fresh) {
        for (std::size_t e = first->second; e != no_entry; e = entries_[e].next_same) {
            last = e;
            if (entries_[e].source_kind == source_kind) {
                at = e;
                break;
            }
        }
    }
    if (at == entries_.size()) {
        if (!fresh) {
            entries_[last].next_same = at;
        }
        StandPropeller name = propeller;  // what names it in the catalogue: no variant
        name.variant.clear();
        const auto [group, new_name] =
            name_group_of_.emplace(std::move(name), sharing_name_.size());
        if (new_name) {
            sharing_name_.push_back(0);
        }
        // Counts entries, not propellers: two source kinds of one propeller count as two in the
        // group.
        ++sharing_name_[group->second];
        entries_.push_back(Entry{propeller, {}, {}, source_kind, {}, group->second});
    }
    Entry& entry = entries_[at];
    if (!input.empty() &&
        std::find(entry.inputs.begin(), entry.inputs.end(), input) == entry.inputs.end()) {
        entry.inputs.push_back(input);
    }
    return entry;
}

namespace {

// Appends the points not held yet; returns how many were exact repeats.
template <typename Point>
std::size_t add_new(std::vector<Point>& held_points, std::vector<Point>&& points) {
    if (held_points.empty()) {
        // The first points of a propeller (most are read once): repeats among them found
        // by comparing each pair of a few, or by sorting a copy, with no set to build.
        bool repeats = false;
        // At 16 points the pairwise check makes at most 120 comparisons and allocates nothing.
        if (points.size() <= 16) {
            for (std::size_t i = 0; i < points.size() && !repeats; ++i) {
                for (std::size_t k = 0; k < i && !repeats; ++k) {
                    repeats = points[i] == points[k];
                }
            }
        } else {
            // Sorted in a copy because the order read must survive: block_order falls back on it
            // for points equal in nominal speed and airspeed.
            std::vector<Point> sorted = points;
            std::sort(sorted.begin(), sorted.end());
            repeats = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        }
        if (!repeats) {
            held_points = std::move(points);
            return 0;
        }
    }
    // Reached when points are already held or the first batch repeats itself. With A held, adding
    // B, A, B appends one B and returns 2.
    std::set<Point> held(held_points.begin(), held_points.end());
    std::size_t repeats = 0;
    for (const Point& point : points) {
        if (held.insert(point).second) {
            held_points.push_back(point);
        } else {
            ++repeats;
        }
    }
    return repeats;
}

}  // namespace

std::size_t StandBook::add(const StandPropeller& propeller, std::vector<StandPoint> points,
                           const std::string& source_kind, const std::string& input) {
    // Taken before points is moved away. Ten points with two repeats raise points_ by 8.
    const std::size_t count = points.size();
    const std::size_t repeats =
        add_new(entry_for(propeller, source_kind, input).points, std::move(points));
    points_ += count - repeats;
    return repeats;
}

std::size_t StandBook::add_static(const StandPropeller& propeller, std::vector<StaticPoint> points,
                                  const std::string& source_kind, const std::string& input) {
    return add_new(entry_for(propeller, source_kind, input).static_points, std::move(points));
}

namespace {

// Speeds must be exactly equal, so 3000 and 3000.5 RPM are two speeds. An empty list gives false,
// which is why tables tests for that case separately.
bool single_speed(const std::vector<StaticPoint>& points) {
    return !points.empty() && std::all_of(points.begin(), points.end(), [&](const StaticPoint& p) {
        return p.rpm == points.front().rpm;
    });
}

}  // namespace

std::size_t StandBook::single_speed_static_points() const {
    std::size_t count = 0;
    for (const Entry& e : entries_) {
        count += single_speed(e.static_points) ? e.static_points.size() : 0;
    }
    return count;
}

std::size_t StandBook::static_points() const {
    std::size_t count = 0;
    for (const Entry& e : entries_) {
        count += e.static_points.size();
    }
    return count;
}

// Sorts indices twice. The first sort, by RPM, lets the speeds be cut into nominal bands, whose
// numbers are stored by original index; the second sorts by band and then airspeed, stable so that
// ties keep the order read. Points of 3000 RPM at 20 mph, 3010 RPM at 10 mph and 6000 RPM at 5 mph
// give 1, 0, 2, since the first two share a band.
std::vector<std::size_t> block_order(const std::vector<StandPoint>& points) {
    std::vector<std::size_t> by_rpm(points.size());
    std::iota(by_rpm.begin(), by_rpm.end(), 0);
    std::stable_sort(by_rpm.begin(), by_rpm.end(),
                     [&](std::size_t a, std::size_t b) { return points[a].rpm < points[b].rpm; });
    std::vector<double> rpm(points.size());
    for (std::size_t k = 0; k < by_rpm.size(); ++k) {
        rpm[k] = points[by_rpm[k]].rpm;
    }
    // Each point's nominal speed, counted from the slowest.
    std::vector<std::size_t> group(points.size());
    std::size_t current = 0;
    // Each round numbers one band and goes on from its end, so the loop relies on that end lying
    // past first.
    for (std::size_t first = 0; first < rpm.size(); ++current) {
        const std::size_t end = nominal_speed_band_end(rpm, first);
        for (std::size_t k = first; k < end; ++k) {
            group[by_rpm[k]] = current;
        }
        first = end;
    }
    std::vector<std::size_t> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (group[a] != group[b]) {
            return group[a] < group[b];
        }
        return points[a].v_mph < points[b].v_mph;
    });
    return order;
}

PropTables StandBook::tables() const {
    PropTables t;
    // The next free row of the point columns. If the first propeller has 13 points it gets 1 to 13
    // and the next starts at 14; a propeller with static data alone would then get 14 to 13 and
    // leave row unchanged.
    double row = 1;
    for (const Entry& e : entries_) {
        const bool no_static = e.static_points.empty() || single_speed(e.static_points);
        // Skipped before any column is touched, so the columns with one cell a propeller stay in
        // step.
        if (e.points.empty() && no_static) {
            continue;
        }
        const bool shared_name = sharing_name_[e.name_group] > 1;
        Cell diameter;
        diameter.kind = Cell::Kind::Number;
        diameter.number = e.propeller.diameter;
        t.DIAMETER.push_back(diameter);
        Cell pitch;
        pitch.kind = Cell::Kind::Text;
        pitch.text = e.propeller.pitch;
        if (!e.propeller.family.empty()) {
            pitch.text += " " + e.propeller.family;
        }
        if (shared_name && !e.propeller.variant.empty()) {
            pitch.text += " " + e.propeller.variant;
        }
        t.PITCH.push_back(pitch);
        std::vector<StaticPoint> by_rpm = no_static ? std::vector<StaticPoint>() : e.static_points;
        std::stable_sort(by_rpm.begin(), by_rpm.end(),
                         [](const StaticPoint& a, const StaticPoint& b) { return a.rpm < b.rpm; });
        append_static_block(t, by_rpm);
        std::string source = e.source_kind;
        for (std::size_t i = 0; i < e.inputs.size(); ++i) {
            source += (i == 0 ? " (" : ", ") + e.inputs[i];
        }
        t.SOURCE.push_back(source + (e.inputs.empty() ? "" : ")"));

        add_number(t.STARTNUM, row);
        row += static_cast<double>(e.points.size());
        add_number(t.ENDNUM, row - 1);
        for (const std::size_t k : block_order(e.points)) {
            add_number(t.V, e.points[k].v_mph);
            add_number(t.RPM, e.points[k].rpm);
            add_number(t.HP, e.points[k].hp);
            add_number(t.EFF, e.points[k].eff);
        }
    }
    drop_empty_static_sheets(t);
    return t;
}

}  // namespace quorrin
