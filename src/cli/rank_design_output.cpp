/*
 * Prints a ranking of propellers at one or more design points, alone or paired with motors, as an
 * aligned text table, CSV or JSON. The three writers share output_rows, which turns a report into
 * column names and rows of typed cells, so a writer decides only how each kind of cell looks in
 * its format. The table goes out under header lines and rounds its numbers to three decimals,
 * while CSV and JSON keep them unrounded. A report needs its ranking set, and its motors too once
 * drives is set, because output_rows follows both pointers.
 */
#include "cli/rank_design_output.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/output_text.h"
#include "core/catalogue/importers/csv.h"
#include "core/number_text.h"

namespace quorrin::cli {

namespace {

// One cell of an output row, kept as what it is so that each format writes it its way.
struct Field {
    // A whole keeps its value in number, as a number does. Text leaves empty at false, so the
    // writers test empty only for numbers and flags.
    enum class Kind { text, number, whole, flag };
    Kind kind = Kind::text;
    std::string text;
    double number = std::numeric_limits<double>::quiet_NaN();  // not-a-number: no value
    bool flag = false;
    bool empty = false;  // a number or flag with no value
};

Field text_field(std::string text) {
    Field f;
    f.text = std::move(text);
    return f;
}

// Not-a-number is what marks a missing value: it becomes an empty cell, while zero stays a value
// and is printed.
Field number_field(double x) {
    Field f;
    f.kind = Field::Kind::number;
    f.number = x;
    f.empty = std::isnan(x);
    return f;
}

// Cell c of a row belongs to columns[c], and the last column is the reason. The text table relies
// on that last place to take the reason out of the columns.
struct Rows {
    std::vector<std::string> columns;
    std::vector<std::vector<Field>> rows;
};

// All three outputs print these words. The return after the switch catches a value that matches no
// enumerator.
const char* status_name(DesignStatus status) {
    switch (status) {
        case DesignStatus::measured:
            return "measured";
        case DesignStatus::computed:
            return "computed";
        case DesignStatus::extrapolated:
            return "extrapolated";
        case DesignStatus::none:
            return "none";
    }
    return "none";
}

// Counts the points from 1 when there are several: with three points, rpm at k = 1 becomes rpm_2.
// With a single point the name stays plain.
std::string suffixed(const char* column, std::size_t k, std::size_t points) {
    return points > 1 ? std::string(column) + "_" + std::to_string(k + 1) : std::string(column);
}

// The reasons a propeller has no operating point, one per design point where that is so.
std::string reasons(const DesignRanking& ranking, std::size_t p) {
    // Stays empty when every point has a result. If the second and third of three points fail, it
    // reads "point 2: ...; point 3: ...".
    std::string text;
    for (std::size_t k = 0; k < ranking.points.size(); ++k) {
        const DesignResult& r = ranking.result(p, k);
        if (r.status != DesignStatus::none) {
            continue;
        }
        if (!text.empty()) {
            text += "; ";
        }
        if (ranking.points.size() > 1) {
            text += "point " + std::to_string(k + 1) + ": ";
        }
        text += design_reason_text(r.reason);
    }
    return text;
}

// The row limit, cut to what was ranked: pairs of propeller and motor with drives, propellers
// without. A limit of 10 over 4 ranked rows gives 4, which keeps output_rows inside the order.
std::size_t shown(const DesignReport& report) {
    const std::size_t total =
        report.drives ? report.drives->order.size() : report.ranking->order.size();
    return std::min(report.rows, total);
}

Rows output_rows(const DesignReport& report) {
    const DesignRanking& ranking = *report.ranking;
    const std::size_t points = ranking.points.size();
    Rows out;
    // The names are added under the same conditions and in the same sequence as the cells further
    // down. A column added or moved here needs the same change in the row, or values land under
    // the wrong names.
    out.columns = {"rank", "name"};
    if (report.drives && report.motor_list) {
        out.columns.emplace_back("motor");
    }
    out.columns.emplace_back("status");
    for (std::size_t k = 0; k < points; ++k) {
        // The columns of one point stay together: with two points, efficiency_1 to advance_ratio_1
        // come before efficiency_2.
        for (const char* column : {"efficiency", "rpm", "power", "torque", "advance_ratio"}) {
            out.columns.push_back(suffixed(column, k, points));
        }
    }
    if (report.drives) {
        for (const char* column :
             {"current", "voltage", "input_power", "motor_efficiency", "system_efficiency"}) {
            out.columns.emplace_back(column);
        }
        if (report.supply.voltage) {
            out.columns.emplace_back("throttle");
            out.columns.emplace_back("feasible");
        }
        if (report.supply.capacity_mah) {
            out.columns.emplace_back("endurance");
        }
    }
    out.columns.emplace_back("reason");

    for (std::size_t i = 0; i < shown(report); ++i) {
        std::size_t p = 0;
        std::size_t m = 0;
        // With drives an entry of the order is a pair of indices, without them a propeller index.
        // m then stays 0 and is not used.
        if (report.drives) {
            p = report.drives->order[i].propeller;
            m = report.drives->order[i].motor;
        } else {
            p = ranking.order[i];
        }
        std::vector<Field> row;
        // The rank is the place in the order, counted from 1. It travels as a double and becomes a
        // whole number again when written.
        Field rank;
        rank.kind = Field::Kind::whole;
        rank.number = static_cast<double>(i + 1);
        row.push_back(rank);
        row.push_back(text_field(report.names[p]));
        if (report.drives && report.motor_list) {
            row.push_back(text_field((*report.motors)[m].name));
        }
        row.push_back(text_field(status_name(ranking.status(p))));
        for (std::size_t k = 0; k < points; ++k) {
            const DesignResult& r = ranking.result(p, k);
            // Efficiencies are fractions in the results and percentages in the output: 0.65
            // becomes 65. Not-a-number survives the multiplication, so a missing value still ends
            // as an empty cell.
            row.push_back(number_field(r.efficiency * 100));
            row.push_back(number_field(r.rpm));
            row.push_back(number_field(r.power));
            row.push_back(number_field(r.torque));
            row.push_back(number_field(r.advance_ratio));
        }
        if (report.drives) {
            // The motor is worked out at the first design point only, which is why its columns
            // carry no point suffix.
            const Drive d = drive((*report.motors)[m], ranking.result(p, 0), report.supply);
            row.push_back(number_field(d.current));
            row.push_back(number_field(d.voltage));
            row.push_back(number_field(d.input_power));
            row.push_back(number_field(d.motor_efficiency * 100));
            row.push_back(number_field(d.system_efficiency * 100));
            if (report.supply.voltage) {
                row.push_back(number_field(d.throttle * 100));
                Field feasible;
                feasible.kind = Field::Kind::flag;
                feasible.flag = d.feasible;
                // Without a valid drive the cell is empty, which keeps "no answer" apart from a
                // plain no.
                feasible.empty = !d.valid;
                row.push_back(feasible);
            }
            if (report.supply.capacity_mah) {
                row.push_back(number_field(d.endurance));
            }
        }
        // Added even when the text is empty, since the table takes the last cell of a row as its
        // note.
        row.push_back(text_field(reasons(ranking, p)));
        out.rows.push_back(std::move(row));
    }
    return out;
}

void write_header(std::ostream& out, const DesignReport& report) {
    const DesignRanking& ranking = *report.ranking;
    const std::size_t points = ranking.points.size();
    write_header_lines(out, report.catalogue, ranking.points, report.density, report.density_origin,
                       report.filtered, ranking.left_out, ranking.propellers);
    // Counted over the whole order, not just the rows shown. A propeller that is neither measured
    // nor extrapolated counts only in the total.
    std::size_t measured = 0;
    std::size_t extrapolated = 0;
    for (const std::size_t p : ranking.order) {
        measured += ranking.status(p) == DesignStatus::measured ? 1 : 0;
        extrapolated += ranking.status(p) == DesignStatus::extrapolated ? 1 : 0;
    }
    out << "At the design condition" << (points > 1 ? "s" : "") << ": " << measured << " of "
        << plural(ranking.order.size(), "propeller", "propellers") << " measured, " << extrapolated
        << " extrapolated; showing " << shown(report)
        << (report.drives ? (shown(report) == 1 ? " combination\n" : " combinations\n") : "\n");
    if (report.drives) {
        const DriveRanking& drives = *report.drives;
        if (report.motor_list) {
            out << "Motors: " << report.motors->size() << " from "
                << printable(report.motor_source);
        } else {
            // Without a list the line describes one motor by its constants, so motors has to hold
            // at least one.
            const Motor& motor = report.motors->front();
            out << "Motor: Kv " << double_text(motor.kv) << " RPM/V, Rm " << double_text(motor.rm)
                << " ohm, I0 " << double_text(motor.i0) << " A";
            if (motor.max_current) {
                out << ", at most " << double_text(*motor.max_current) << " A";
            }
        }
        // The motor line is still open here. Supply and battery each begin with their own line
        // break, and the break after them closes whichever line came last.
        if (report.supply.voltage) {
            out << "\nSupply: " << double_text(round3(*report.supply.voltage)) << " V";
            if (!report.supply_origin.empty()) {
                out << " (" << report.supply_origin << ")";
            }
            out << "; " << drives.feasible << " of "
                << plural(drives.order.size(), "combination", "combinations") << " feasible";
        }
        if (report.supply.capacity_mah) {
            out << "\nBattery: " << double_text(*report.supply.capacity_mah) << " mAh, "
                << double_text(round3(report.supply.usable * 100)) << " % usable";
        }
        out << '\n';
    }
    out << "Efficiency in %, power in W, torque in N-m, J the advance ratio";
    if (report.drives) {
        out << "; current in A, voltage in V, input power in W";
        if (report.supply.voltage) {
            out << ", throttle in %";
        }
        if (report.supply.capacity_mah) {
            out << ", endurance in minutes";
        }
    }
    out << "\n\n";
}

// The table's name for a column: the advance ratio is J there.
std::string table_column(const std::string& column) {
    // Tests for the name at the start and keeps what follows, so advance_ratio_2 becomes J_2.
    if (column.rfind("advance_ratio", 0) == 0) {
        return "J" + column.substr(std::string("advance_ratio").size());
    }
    return column;
}

}  // namespace

void write_design_table(std::ostream& out, const DesignReport& report) {
    write_header(out, report);
    const Rows rows = output_rows(report);
    // The reason is a note at the end of the line rather than a column.
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> heading;
    // Stops one short to leave out the reason; the loop over a row's cells does the same, so
    // headings and cells still match.
    for (std::size_t c = 0; c + 1 < rows.columns.size(); ++c) {
        heading.push_back(table_column(rows.columns[c]));
    }
    cells.push_back(heading);
    // The first note belongs to the heading line, which keeps notes and cells at the same index.
    std::vector<std::string> notes{""};
    for (const std::vector<Field>& row : rows.rows) {
        std::vector<std::string> line;
        for (std::size_t c = 0; c + 1 < row.size(); ++c) {
            const Field& f = row[c];
            switch (f.kind) {
                case Field::Kind::text:
                    line.push_back(printable(f.text));
                    break;
                case Field::Kind::whole:
                    line.push_back(whole_text(f.number));
                    break;
                case Field::Kind::number:
                    // An empty number still adds a blank cell, or the cells after it would slip
                    // one column to the left.
                    line.push_back(f.empty ? "" : double_text(round3(f.number)));
                    break;
                case Field::Kind::flag:
                    line.push_back(f.empty ? "" : f.flag ? "yes" : "no");
                    break;
            }
        }
        cells.push_back(std::move(line));
        notes.push_back(row.back().text.empty() ? "" : "none: " + printable(row.back().text));
    }
    write_columns(out, cells, notes);
}

void write_design_csv(std::ostream& out, const DesignReport& report) {
    const Rows rows = output_rows(report);
    // Here the reason is a column of its own, and the names stay as they are, advance_ratio
    // included.
    for (std::size_t c = 0; c < rows.columns.size(); ++c) {
        out << (c == 0 ? "" : ",") << rows.columns[c];
    }
    out << '\n';
    for (const std::vector<Field>& row : rows.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            const Field& f = row[c];
            out << (c == 0 ? "" : ",");
            switch (f.kind) {
                case Field::Kind::text:
                    // Names and reasons are free text that may hold a comma, so they go through
                    // csv_field; the other kinds are written directly.
                    out << csv_field(f.text);
                    break;
                case Field::Kind::whole:
                    out << whole_text(f.number);
                    break;
                case Field::Kind::number:
                    // Not rounded, unlike in the table. A missing value leaves nothing between its
                    // commas.
                    out << (f.empty ? "" : double_text(f.number));
                    break;
                case Field::Kind::flag:
                    out << (f.empty ? "" : f.flag ? "yes" : "no");
                    break;
            }
        }
        out << '\n';
    }
}

void write_design_json(std::ostream& out, const DesignReport& report) {
    using json = nlohmann::ordered_json;
    const DesignRanking& ranking = *report.ranking;
    json document;
    document["catalogue"] = report.catalogue;
    // Null when the report carries no density of its own; each point below states the one it was
    // ranked at.
    document["density"] = report.density ? json(*report.density) : json(nullptr);
    json point_list = json::array();
    for (const DesignPoint& point : ranking.points) {
        point_list.push_back(
            {{"thrust", point.thrust}, {"velocity", point.velocity}, {"density", point.density}});
    }
    document["points"] = point_list;
    document["left_out"] = ranking.left_out;
    const Rows rows = output_rows(report);
    json list = json::array();
    for (const std::vector<Field>& row : rows.rows) {
        json entry = json::object();
        for (std::size_t c = 0; c < row.size(); ++c) {
            const Field& f = row[c];
            // The column name is the key, so names must differ within a row. The point suffixes
            // keep the repeated columns apart.
            json& value = entry[rows.columns[c]];
            switch (f.kind) {
                case Field::Kind::text:
                    value = f.text;
                    break;
                case Field::Kind::whole:
                    // Cast back to an integer so that the first rank is written as 1 and not as
                    // 1.0.
                    value = static_cast<std::size_t>(f.number);
                    break;
                case Field::Kind::number:
                    value = f.empty ? json(nullptr) : json(f.number);
                    break;
                case Field::Kind::flag:
                    value = f.empty ? json(nullptr) : json(f.flag);
                    break;
            }
        }
        list.push_back(std::move(entry));
    }
    document[report.drives ? "combinations" : "propellers"] = list;
    // Texts from a workbook or a path need not be valid UTF-8: such bytes are replaced
    // rather than failing the whole document.
    out << document.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace quorrin::cli
