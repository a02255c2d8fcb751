/*
 * Prints a finished ranking as an aligned table, as CSV or as one JSON document. Each writer walks
 * the front of the ranking's order, whose entries are catalogue indices; the same index picks the
 * propeller's name and source from the report and its results from the ranking. The table and the
 * CSV share one function for the texts of a point, while the JSON writer reads the result's fields
 * itself so that numbers stay numbers. The report's ranking pointer must be set before any of the
 * writers is called.
 */
#include "cli/rank_output.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/output_text.h"
#include "core/number_text.h"

namespace quorrin::cli {

namespace {

// The per-point columns, in order, after rank and name.
const std::vector<std::string> point_columns = {"efficiency", "rpm",      "torque", "velocity",
                                                "thrust",     "distance", "within"};

// k counts from zero but the suffix from one: with two points "rpm" becomes "rpm_1" and "rpm_2",
// and with one point it stays "rpm".
std::string suffixed(const std::string& column, std::size_t k, std::size_t points) {
    return points > 1 ? column + "_" + std::to_string(k + 1) : column;
}

// The texts of one propeller at one design point, in point_columns order; a result without
// a usable point reads "none" followed by empty fields.
std::vector<std::string> point_texts(const PointResult& r, bool rounded) {
    if (!r.usable) {
        // Sized from point_columns, so an unusable point still fills its share of the row and the
        // next point's texts stay under their own headings.
        std::vector<std::string> texts(point_columns.size());
        texts[0] = "none";
        return texts;
    }
    const ClosestPoint& c = r.closest;
    const auto number = [rounded](double x) { return double_text(rounded ? round3(x) : x); };
    // The order must match point_columns, since the headings are written separately from that
    // list. Rounding touches only velocity, thrust and distance; the first three are texts
    // already.
    return {c.efficiency_text,   c.rpm_text,         c.torque_text,          number(c.closest_V),
            number(c.closest_T), number(c.distance), r.within ? "yes" : "no"};
}

// The reasons a propeller has no usable point, one per design point where that is so.
std::string reasons(const Ranking& ranking, std::size_t p) {
    // Empty when every point is usable. With two points of which only the second fails, the text
    // is "point 2: " and its reason; with a single point the prefix is dropped.
    std::string text;
    for (std::size_t k = 0; k < ranking.points.size(); ++k) {
        const PointResult& r = ranking.result(p, k);
        if (r.usable) {
            continue;
        }
        if (!text.empty()) {
            text += "; ";
        }
        if (ranking.points.size() > 1) {
            text += "point " + std::to_string(k + 1) + ": ";
        }
        text += r.reason;
    }
    return text;
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    // An inner quote is doubled and the whole field wrapped, so a"b is written as "a""b".
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + '"';
}

// The order can be shorter than the rows asked for, so the smaller count keeps every index into it
// in range: 10 rows asked of an order of 4 gives 4.
std::size_t shown_rows(const RankReport& report) {
    return std::min(report.rows, report.ranking->order.size());
}

}  // namespace

void write_table(std::ostream& out, const RankReport& report) {
    const Ranking& ranking = *report.ranking;
    const std::size_t points = ranking.points.size();

    write_header_lines(out, report.catalogue, ranking.points, report.density, report.density_origin,
                       report.filtered, report.left_out, ranking.propellers);
    // Counted over the propellers the filters keep (all of them without filters).
    std::size_t matched = 0;
    // The whole order is counted, not just the rows shown, so the number does not change with the
    // rows asked for.
    for (const std::size_t p : ranking.order) {
        matched += ranking.within(p) ? 1 : 0;
    }
    out << "Window: +-" << double_text(report.window.velocity) << " m/s, +-"
        << double_text(report.window.thrust) << " N; " << matched << " of "
        << plural(ranking.order.size(), "propeller", "propellers") << " within"
        << (points > 1 ? " at every point" : "") << "; showing " << shown_rows(report) << '\n';
    out << "Efficiency in %, torque in N-m, velocity in m/s, thrust in N\n\n";

    // The cells first, then the widths of the columns.
    std::vector<std::vector<std::string>> cells;
    // Rank and name come once, then seven columns per design point: two points make 16 headings,
    // and each row below is built in the same order.
    std::vector<std::string> heading{"rank", "name"};
    for (std::size_t k = 0; k < points; ++k) {
        for (const std::string& column : point_columns) {
            heading.push_back(suffixed(column, k, points));
        }
    }
    cells.push_back(heading);
    // Starts with an empty note for the heading row, so that notes and cells stay paired by index.
    std::vector<std::string> notes{""};
    for (std::size_t i = 0; i < shown_rows(report); ++i) {
        const std::size_t p = ranking.order[i];
        std::vector<std::string> row{std::to_string(i + 1), printable(report.names[p])};
        for (std::size_t k = 0; k < points; ++k) {
            for (std::string& text : point_texts(ranking.result(p, k), true)) {
                row.push_back(std::move(text));
            }
        }
        cells.push_back(std::move(row));
        notes.push_back(ranking.usable(p) ? ""
                                          : "no usable point: " + printable(reasons(ranking, p)));
    }
    write_columns(out, cells, notes);
}

void write_csv(std::ostream& out, const RankReport& report) {
    const Ranking& ranking = *report.ranking;
    const std::size_t points = ranking.points.size();
    out << "rank,name";
    for (std::size_t k = 0; k < points; ++k) {
        for (const std::string& column : point_columns) {
            out << ',' << suffixed(column, k, points);
        }
    }
    out << '\n';
    for (std::size_t i = 0; i < shown_rows(report); ++i) {
        const std::size_t p = ranking.order[i];
        // The rank is the position in the order, whereas the name is looked up by catalogue index;
        // the two differ as soon as the ranking reorders or filters.
        out << i + 1 << ',' << csv_field(report.names[p]);
        for (std::size_t k = 0; k < points; ++k) {
            for (const std::string& text : point_texts(ranking.result(p, k), false)) {
                out << ',' << csv_field(text);
            }
        }
        out << '\n';
    }
}

void write_json(std::ostream& out, const RankReport& report) {
    using json = nlohmann::ordered_json;
    const Ranking& ranking = *report.ranking;
    const std::size_t points = ranking.points.size();

    // An ordered_json keeps keys in the order they are inserted, so the sequence of assignments
    // below is the layout of the document.
    json document;
    document["catalogue"] = report.catalogue;
    document["density"] = report.density ? json(*report.density) : json(nullptr);
    json point_list = json::array();
    for (const DesignPoint& point : ranking.points) {
        point_list.push_back(
            {{"thrust", point.thrust}, {"velocity", point.velocity}, {"density", point.density}});
    }
    document["points"] = point_list;
    // The key is present only when a filter was given, so a reader can tell a filter that removed
    // nothing (0) from no filter at all.
    if (report.filtered) {
        document["left_out"] = report.left_out;
    }
    // Made an array at once, because a default json value is null: with no rows to show the
    // document then has [] here.
    json propellers = json::array();
    for (std::size_t i = 0; i < shown_rows(report); ++i) {
        const std::size_t p = ranking.order[i];
        // The sources may be empty, so the index is checked before use and the field becomes null
        // when there is no text for this propeller.
        json entry{{"rank", i + 1},
                   {"name", report.names[p]},
                   {"source", p < report.sources.size() ? json(report.sources[p]) : json(nullptr)}};
        // An object from the start, so a propeller with no usable point gets {} and not null.
        json values = json::object();
        for (std::size_t k = 0; k < points; ++k) {
            const PointResult& r = ranking.result(p, k);
            const auto key = [&](const char* column) { return suffixed(column, k, points); };
            if (!r.usable) {
                // Unlike the CSV, which writes empty fields, an unusable point leaves its other
                // keys out, both here and under "values". If only the second of two points fails,
                // efficiency_2 is "none" and there is no rpm_2.
                entry[key("efficiency")] = "none";
                continue;
            }
            // Efficiency, rpm and torque as the texts the window shows; the closest point's
            // velocity and thrust and its distance as numbers.
            const ClosestPoint& cp = r.closest;
            entry[key("efficiency")] = cp.efficiency_text;
            entry[key("rpm")] = cp.rpm_text;
            entry[key("torque")] = cp.torque_text;
            entry[key("velocity")] = cp.closest_V;
            entry[key("thrust")] = cp.closest_T;
            entry[key("distance")] = cp.distance;
            entry[key("within")] = r.within;
            values[key("efficiency")] = cp.efficiency;
            values[key("rpm")] = cp.rpm;
            values[key("torque")] = cp.torque;
            values[key("velocity")] = cp.closest_V;
            values[key("thrust")] = cp.closest_T;
            values[key("distance")] = cp.distance;
        }
        if (!ranking.usable(p)) {
            entry["reason"] = reasons(ranking, p);
        }
        entry["values"] = values;
        propellers.push_back(entry);
    }
    document["propellers"] = propellers;
    // Texts from a workbook or a path need not be valid UTF-8: such bytes are replaced
    // rather than failing the whole document.
    out << document.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace quorrin::cli
