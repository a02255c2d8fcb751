/*
 * Prints a ranking's answer as a text table, CSV or JSON. The columns of the AnswerTable say what
 * kind of value they hold and which outputs they appear in, so the writers walk over them instead
 * of naming them. The text table starts with header lines chosen by the answer's order, then goes
 * over the rows twice, to measure and to write; a mission adds the phases of its first row. CSV is
 * passed on to write_answer_csv. JSON writes its head first and then one row at a time, so the
 * whole document is never built in memory.
 */
#include "cli/rank_format.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/output_text.h"
#include "core/number_text.h"
#include "core/selection/answer_csv.h"

namespace quorrin::cli {

using selection::Answer;
using selection::AnswerTable;
using selection::Column;
using selection::Counts;
using selection::Kind;
using selection::Order;
using selection::TableCell;

namespace {

// The row limit, or the length of the table where that is smaller.
std::size_t shown(const AnswerTable& table, std::size_t rows) {
    return std::min(rows, table.rows());
}

// A cell as the text table shows it.
std::string table_text(const Column& column, const TableCell& cell) {
    // The column's kind decides which member of the cell is read. An empty number or flag and a
    // null list give a blank text, while text and whole cells are printed without a test of empty.
    switch (column.kind) {
        case Kind::text:
            return printable(cell.text);
        case Kind::whole:
            return whole_text(cell.number);
        case Kind::number:
            return cell.empty ? "" : double_text(round3(cell.number));
        case Kind::flag:
            return cell.empty ? "" : cell.flag ? "yes" : "no";
        case Kind::list:
            return cell.list ? printable(selection::joined_list(*cell.list)) : "";
    }
    return {};
}

// The motor, supply, battery and controller lines and the units line of a ranking with
// motors.
void write_drive_lines(std::ostream& out, const Answer& answer, const RankHeading& heading,
                       const char* units) {
    const Counts& counts = answer.counts();
    const selection::DriveQuery& drive = answer.query().drive;
    // Without a list the single motor is described by its constants, so the query must hold at
    // least one motor.
    if (drive.motor_list) {
        out << "Motors: " << drive.motors.size() << " from " << printable(heading.motor_source);
    } else {
        const Motor& motor = drive.motors.front();
        out << "Motor: Kv " << double_text(motor.kv) << " RPM/V, Rm " << double_text(motor.rm)
            << " ohm, I0 " << double_text(motor.i0) << " A";
        if (motor.max_current) {
            out << ", at most " << double_text(*motor.max_current) << " A";
        }
    }
    // The motor line has no line break yet. Supply, battery and controller each start with one, so
    // optional lines can drop out without leaving a gap, and the last line is closed before the
    // units.
    if (drive.supply.voltage) {
        out << "\nSupply: " << double_text(round3(*drive.supply.voltage)) << " V";
        if (!heading.supply_origin.empty()) {
            out << " (" << heading.supply_origin << ")";
        }
        if (drive.supply.max_current) {
            out << ", at most " << double_text(round3(*drive.supply.max_current)) << " A";
        }
        out << "; " << counts.feasible << " of "
            << plural(counts.rows, "combination", "combinations") << " feasible";
    }
    if (drive.supply.capacity_mah) {
        out << "\nBattery: " << double_text(*drive.supply.capacity_mah) << " mAh, "
            << double_text(round3(drive.supply.usable * 100)) << " % usable";
    }
    // Not tied to a voltage or a capacity: a ranking with motors states its controller in either
    // case.
    out << "\nController: " << double_text(round3(drive.supply.controller.efficiency * 100))
        << " % efficient, " << double_text(drive.supply.controller.resistance) << " ohm";
    out << '\n';
    // The caller's units line comes first and is left open, so that the motor columns' units can
    // be added to it.
    out << units;
    out << "; current in A, voltage in V, input power in W";
    // Battery figures, throttle and maximum thrust are explained only when a voltage is given.
    if (drive.supply.voltage) {
        out << ", the battery's in A, V and W, throttle in %, max thrust in N";
        if (answer.order() == Order::hover) {
            out << " per rotor";
        }
    }
    if (drive.supply.capacity_mah) {
        out << ", endurance in minutes";
    }
    out << "\n\n";
}

void write_design_counts(std::ostream& out, const Answer& answer, const RankHeading& heading,
                         std::size_t showing) {
    const Counts& counts = answer.counts();
    const std::size_t points = answer.points().size();
    out << "At the design condition" << (points > 1 ? "s" : "") << ": " << counts.measured << " of "
        << plural(counts.ranked, "propeller", "propellers") << " measured, ";
    // A maker's computed tables are counted apart where the catalogue has any.
    if (counts.computed > 0) {
        out << counts.computed << " computed, ";
    }
    out << counts.extrapolated << " extrapolated; showing " << showing
        << (answer.with_motors() ? (showing == 1 ? " combination\n" : " combinations\n") : "\n");
    // Without motors this line closes the header. With motors it has to come after the motor lines
    // and grow by their units, so it is handed to write_drive_lines instead.
    const char* units = "Efficiency in %, power in W, torque in N-m, J the advance ratio";
    if (!answer.with_motors()) {
        out << units << "\n\n";
        return;
    }
    write_drive_lines(out, answer, heading, units);
}

void write_hover_counts(std::ostream& out, const Answer& answer, const RankHeading& heading,
                        std::size_t showing) {
    const Counts& counts = answer.counts();
    const selection::Lift& lift = answer.query().lift;
    // The line appears if either the mass or the rotors were given; a mass alone counts as carried
    // by one rotor.
    if (lift.mass || lift.rotors) {
        const std::size_t rotors = lift.rotors.value_or(1);
        out << "Lift: ";
        if (lift.mass) {
            out << double_text(round3(*lift.mass)) << " kg, ";
        }
        // The points already hold one rotor's share, so nothing is divided here: 20 N over 4
        // rotors arrives as 5 and reads "4 rotors, 5 N per rotor".
        out << plural(rotors, "rotor", "rotors") << ", "
            << double_text(round3(answer.rotor_points().front().thrust)) << " N per rotor\n";
    }
    // Measured and computed tables are added up as data that cover the point; extrapolated results
    // are counted apart.
    out << "At hover: " << counts.with_static << " of "
        << plural(counts.ranked, "propeller", "propellers") << " with static data, "
        << counts.measured + counts.computed << " within it, " << counts.extrapolated
        << " extrapolated; showing " << showing
        << (answer.with_motors() ? (showing == 1 ? " combination\n" : " combinations\n") : "\n");
    const char* units =
        "Power in W, torque in N-m, FM the figure of merit, g/W grams of thrust per watt";
    if (!answer.with_motors()) {
        out << units << "\n\n";
        return;
    }
    // A count above 1 can only come from a given value, because the fallback is 1, so lift.rotors
    // holds one when it is read below.
    if (lift.rotors.value_or(1) > 1) {
        out << "Motor and controller figures per rotor, the battery's for the " << *lift.rotors
            << " rotors together\n";
    }
    write_drive_lines(out, answer, heading, units);
}

void write_mission_counts(std::ostream& out, const Answer& answer, const RankHeading& heading,
                          std::size_t showing) {
    // Needs a query with a mission; write_rank_table calls this only for the mission order.
    const Mission& mission = *answer.query().mission;
    const Counts& counts = answer.counts();
    out << "Mission: " << printable(heading.mission_source) << ", "
        << plural(mission.phases.size(), "phase", "phases") << ", "
        << double_text(round3(mission.duration())) << " s";
    if (const std::optional<std::size_t> rotors = answer.query().lift.rotors) {
        out << "; each phase's thrust shared by " << plural(*rotors, "rotor", "rotors");
    }
    out << '\n';
    const Supply& supply = answer.query().drive.supply;
    if (answer.with_motors()) {
        const selection::DriveQuery& drive = answer.query().drive;
        if (drive.motor_list) {
            out << "Motors: " << drive.motors.size() << " from " << printable(heading.motor_source)
                << '\n';
        } else {
            const Motor& motor = drive.motors.front();
            out << "Motor: Kv " << double_text(motor.kv) << " RPM/V, Rm " << double_text(motor.rm)
                << " ohm, I0 " << double_text(motor.i0) << " A\n";
        }
        // Unlike in write_drive_lines, each line here ends with its own break, so a missing supply
        // leaves nothing to close.
        if (supply.voltage) {
            out << "Supply: " << double_text(round3(*supply.voltage)) << " V";
            if (!heading.supply_origin.empty()) {
                out << " (" << heading.supply_origin << ")";
            }
            // The capacity is read without a test of its own, so usable_energy may give a value
            // only when a capacity is set.
            if (const std::optional<double> usable = usable_energy(supply)) {
                out << "; " << double_text(*supply.capacity_mah) << " mAh, "
                    << double_text(round3(supply.usable * 100))
                    << " % usable: " << double_text(round3(*usable)) << " Wh";
            }
            out << '\n';
        }
    }
    // feasible counts the rows that fly the mission to its end, out of all rows and not just those
    // shown.
    out << counts.feasible << " of "
        << plural(counts.rows, answer.with_motors() ? "combination" : "propeller",
                  answer.with_motors() ? "combinations" : "propellers")
        << " fly the whole mission; showing " << showing << '\n';
    // Names the place where the energy is counted, which depends on how much of the drive is
    // known: the battery with a voltage, the controllers with motors but no voltage, otherwise the
    // shaft.
    out << "Energy in Wh ("
        << (supply.voltage         ? "from the battery"
            : answer.with_motors() ? "into the controllers"
                                   : "at the shaft")
        << "), reserve in Wh of the usable energy, used in %; power in W\n\n";
}

// The phases of the first row, one a line.
void write_first_phases(std::ostream& out, const AnswerTable& table) {
    // Reads row 0, so the table must hold at least one row; the caller checks this.
    const std::vector<Column>& columns = table.columns();
    std::vector<TableCell> cells;
    table.cells(0, cells);
    const Mission& mission = *table.answer().query().mission;
    ColumnLayout layout;
    std::vector<std::vector<std::string>> lines{
        {"phase", "duration", "thrust", "velocity", "status", "rpm", "power", "energy"}};
    for (std::size_t k = 0; k < mission.phases.size(); ++k) {
        const MissionPhase& phase = mission.phases[k];
        std::vector<std::string> line{printable(phase.name), double_text(round3(phase.duration)),
                                      double_text(round3(phase.thrust)),
                                      double_text(round3(phase.velocity))};
        // The first four texts come from the mission, the others from the table's columns for
        // phase k. Those columns have to follow the fixed heading above: status, rpm, power,
        // energy. A change in one needs the same change in the other.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].phase == static_cast<int>(k)) {
                line.push_back(table_text(columns[c], cells[c]));
            }
        }
        lines.push_back(std::move(line));
    }
    // Every line, the heading included, is measured before the first is written, since the widths
    // depend on all of them.
    for (const auto& line : lines) {
        layout.measure(line);
    }
    cells.clear();
    table.cells(0, cells);
    out << "\nPhases of "
        << printable(table.answer().catalogue().names[table.answer().row(0).propeller]);
    // The motor is named only when it came from a list; a single motor is already described in the
    // header.
    if (const Motor* motor = table.answer().motor(0);
        motor && table.answer().query().drive.motor_list) {
        out << " with " << printable(motor->name);
    }
    out << " (duration in s, thrust in N, velocity in m/s):\n";
    for (const auto& line : lines) {
        layout.write(out, line, "");
    }
}

void write_closest_counts(std::ostream& out, const Answer& answer, std::size_t showing) {
    const Counts& counts = answer.counts();
    const MatchWindow& window = answer.query().window;
    // The window is printed as given, without rounding, so a narrow one such as 0.0004 does not
    // read as 0.
    out << "Window: +-" << double_text(window.velocity) << " m/s, +-" << double_text(window.thrust)
        << " N; " << counts.within << " of " << plural(counts.ranked, "propeller", "propellers")
        << " within" << (answer.points().size() > 1 ? " at every point" : "") << "; showing "
        << showing << '\n';
    out << "Efficiency in %, torque in N-m, velocity in m/s, thrust in N\n\n";
}

// A JSON text indented by `by` more blanks on every line after the first. Strings hold no
// raw line breaks in JSON, so every line break is one between two lines of the layout.
void write_indented(std::ostream& out, const std::string& text, std::size_t by) {
    // With by = 4, a text of the lines "{", two blanks and a key, and "}" keeps its first line,
    // while the key moves to six blanks and the brace to four. The caller has to indent the first
    // line itself.
    const std::string blanks(by, ' ');
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        // The piece includes its line break, so the blanks land at the start of the next line.
        out.write(text.data() + from, static_cast<std::streamsize>(at + 1 - from));
        out << blanks;
        from = at + 1;
    }
    // The rest after the last line break, or the whole text when it has none.
    out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

}  // namespace

void write_rank_table(std::ostream& out, const AnswerTable& table, const RankHeading& heading,
                      std::size_t rows) {
    const Answer& answer = table.answer();
    const std::size_t showing = shown(table, rows);
    write_header_lines(out, answer.catalogue().path, answer.rotor_points(), heading.density,
                       heading.density_origin, heading.filtered, answer.counts().left_out,
                       answer.counts().propellers);
    // The last branch takes every order not named before it, so a new order gets the design lines
    // until it has a branch of its own.
    if (answer.order() == Order::mission) {
        write_mission_counts(out, answer, heading, showing);
    } else if (answer.order() == Order::closest) {
        write_closest_counts(out, answer, showing);
    } else if (answer.order() == Order::hover) {
        write_hover_counts(out, answer, heading, showing);
    } else {
        write_design_counts(out, answer, heading, showing);
    }

    const std::vector<Column>& columns = table.columns();
    // Keeps the indices of the columns rather than copies, so that headings and cells are picked
    // by the same list.
    std::vector<std::size_t> shown_columns;
    std::vector<std::string> heading_cells;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if ((columns[c].outputs & selection::in_table) != 0) {
            shown_columns.push_back(c);
            heading_cells.push_back(columns[c].heading);
        }
    }
    std::vector<TableCell> cells;
    std::vector<std::string> texts;
    std::string note;
    // Fills texts and note for row i. Both are reused from row to row and hold only until the next
    // call, so they must be written before the next row is fetched.
    const auto row_texts = [&](std::size_t i) {
        table.cells(i, cells);
        texts.clear();
        for (const std::size_t c : shown_columns) {
            texts.push_back(table_text(columns[c], cells[c]));
        }
        note.clear();
        // Notes come from all columns marked for them, whether or not the table shows them as a
        // column. Empty texts are skipped, and several notes are joined by "; ".
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if ((columns[c].outputs & selection::in_note) != 0 && !cells[c].text.empty()) {
                note += (note.empty() ? "" : "; ") + columns[c].note + printable(cells[c].text);
            }
        }
    };
    // Two passes over the rows: the columns' widths first, then the lines.
    ColumnLayout layout;
    // The heading counts towards the widths too, or a long heading over short values would break
    // the alignment. Notes are not measured, as they stand after the last column.
    layout.measure(heading_cells);
    for (std::size_t i = 0; i < showing; ++i) {
        row_texts(i);
        layout.measure(texts);
    }
    layout.write(out, heading_cells, "");
    // Each row is fetched again instead of being kept from the first pass: twice the work, but no
    // copy of all the texts.
    for (std::size_t i = 0; i < showing; ++i) {
        row_texts(i);
        layout.write(out, texts, note);
    }
    // With no row shown there is no first row whose phases could be read.
    if (answer.order() == Order::mission && showing > 0) {
        write_first_phases(out, table);
    }
}

void write_rank_csv(std::ostream& out, const AnswerTable& table, std::size_t rows) {
    // The limit goes on as given, without the cut that shown makes for the other two outputs.
    selection::write_answer_csv(out, table, rows);
}

void write_rank_json(std::ostream& out, const AnswerTable& table, const RankHeading& heading,
                     std::size_t rows) {
    using json = nlohmann::ordered_json;
    const Answer& answer = table.answer();
    const auto dump = [](const json& value) {
        // Texts from a workbook or a path need not be valid UTF-8: such bytes are
        // replaced rather than failing the whole document.
        return json_text(value.dump(2, ' ', false, json::error_handler_t::replace));
    };

    json head;
    head["catalogue"] = answer.catalogue().path;
    head["density"] = heading.density ? json(*heading.density) : json(nullptr);
    // The points as ranked: at hover one rotor's thrust (the lifted mass's weight, or the
    // thrust, shared by the rotors), as the text header states it.
    json point_list = json::array();
    for (const DesignPoint& point : answer.rotor_points()) {
        point_list.push_back(
            {{"thrust", point.thrust}, {"velocity", point.velocity}, {"density", point.density}});
    }
    if (answer.order() == Order::mission) {
        json phase_list = json::array();
        for (const MissionPhase& phase : answer.query().mission->phases) {
            // A phase without a density of its own is listed with the mission's density, so a
            // reader finds the value in each phase.
            phase_list.push_back(
                {{"phase", phase.name},
                 {"duration", phase.duration},
                 {"thrust", phase.thrust},
                 {"velocity", phase.velocity},
                 {"density",
                  phase.density ? json(*phase.density) : json(answer.query().mission_density)}});
        }
        head["mission"] = phase_list;
    } else {
        head["points"] = point_list;
        const selection::Lift& lift = answer.query().lift;
        // Mass is null when only the rotors were given, and rotors is 1 when only the mass was.
        if (lift.mass || lift.rotors) {
            head["lift"] = {{"mass", lift.mass ? json(*lift.mass) : json(nullptr)},
                            {"rotors", lift.rotors.value_or(1)}};
        }
    }
    // For the closest order the count is written only when a filter was given.
    if (answer.order() != Order::closest || heading.filtered) {
        head["left_out"] = answer.counts().left_out;
    }
    // The document is written as dump(2) would lay it out, the rows one at a time.
    std::string text = dump(head);
    // The dumped head has to end in its closing brace, because one character is removed blindly.
    // The line break before it goes as well, so that a comma can follow the last member directly.
    text.pop_back();  // the closing brace, after the rows
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    // The comma needs a member before it; catalogue and density are set for every order, so the
    // head is not empty.
    out << text << ",\n  \"" << (answer.with_motors() ? "combinations" : "propellers") << "\": ";

    const std::vector<Column>& columns = table.columns();
    // Decided once for all rows, so that either every row has a "values" object or none has.
    const bool values =
        std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.json_values; });
    const std::size_t count = shown(table, rows);
    // An empty list is laid out as [] on one line, as dump does, and the document ends here.
    if (count == 0) {
        out << "[]\n}\n";
        return;
    }
    out << "[\n    ";
    std::vector<TableCell> cells;
    for (std::size_t i = 0; i < count; ++i) {
        table.cells(i, cells);
        json entry = json::object();
        json unrounded = json::object();
        json* phases = nullptr;  // a mission's phases, an object each
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Column& column = columns[c];
            const TableCell& cell = cells[c];
            // An empty cell is left out only if its column asks for that; otherwise its key stays,
            // with null as the value.
            if ((column.outputs & selection::in_json) == 0 ||
                (cell.empty && column.json_omit_empty)) {
                continue;
            }
            json* slot = nullptr;
            if (column.phase >= 0) {
                if (phases == nullptr) {
                    phases = &(entry["phases"] = json::array());
                }
                const auto k = static_cast<std::size_t>(column.phase);
                // One push adds one phase, so the columns must bring the phases in ascending order
                // from 0 with none missing.
                if (phases->size() <= k) {
                    phases->push_back({{"phase", answer.query().mission->phases[k].name}});
                }
                slot = &(*phases)[k][column.phase_key];
            } else {
                slot = &entry[column.key];
            }
            json& value = *slot;
            if (cell.empty) {
                value = nullptr;
            } else {
                switch (column.kind) {
                    case Kind::text:
                        value = cell.text;
                        break;
                    case Kind::whole:
                        value = static_cast<std::size_t>(cell.number);
                        break;
                    case Kind::number:
                        value = cell.number;
                        break;
                    case Kind::flag:
                        value = cell.flag;
                        break;
                    case Kind::list:
                        // A null list becomes an empty array, which differs from the null written
                        // for an empty cell.
                        value = cell.list ? json(*cell.list) : json::array();
                        break;
                }
            }
            // A column without a number is missing from "values" rather than null there. The test
            // is on the number itself, so it does not depend on the column's kind.
            if (column.json_values && !std::isnan(cell.number)) {
                unrounded[column.key] = cell.number;
            }
        }
        if (values) {
            entry["values"] = unrounded;
        }
        // Separates two rows and sets the four blanks of the next row's first line; for the first
        // row the opening bracket has done so.
        if (i > 0) {
            out << ",\n    ";
        }
        write_indented(out, dump(entry), 4);
    }
    // Closes the list and then the brace that was cut from the head.
    out << "\n  ]\n}\n";
}

}  // namespace quorrin::cli
