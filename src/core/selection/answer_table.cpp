/*
 * Turns a ranking answer into a table: columns chosen once from the query, and cells worked out
 * row by row on request. The constructor picks one column builder by the answer's order, and the
 * builder appends columns tagged with a What value and, where it applies, a point or phase index.
 * cells() later walks those columns and switches on the tag to fetch each value, so a new kind of
 * column needs both an entry in a builder and a case in that switch. The results stay in the
 * answer, which the table only points to, so the answer has to outlive it.
 */
#include "core/selection/answer_table.h"

#include <cmath>

#include "core/units.h"

namespace quorrin::selection {

namespace {

// What a column's cells are made from.
enum What : std::uint16_t {
    rank,
    name,
    motor_name,
    status,
    // The closest order's per-point columns.
    closest_efficiency,
    closest_rpm,
    closest_torque,
    closest_velocity,
    closest_thrust,
    closest_distance,
    // Ends the run that starts at closest_efficiency. closest_columns tests the run as a range, so
    // a new per-point value of the closest order belongs between the two, and other values outside
    // them.
    closest_within,
    // The design order's per-point columns.
    design_efficiency,
    design_rpm,
    design_power,
    design_torque,
    design_advance_ratio,
    // The hover order's per-point columns (rpm, power and torque are the design order's).
    hover_figure_of_merit,
    hover_grams_per_watt,
    design_beyond,
    design_tip_mach,
    // The drive's columns.
    drive_current,
    drive_voltage,
    drive_input_power,
    drive_motor_efficiency,
    drive_battery_current,
    drive_battery_voltage,
    drive_battery_power,
    drive_system_efficiency,
    drive_throttle,
    drive_feasible,
    drive_limit,
    drive_max_thrust,
    drive_thrust_margin,
    drive_thrust_to_weight,
    drive_endurance,
    // A mission's columns.
    mission_energy,
    mission_duration,
    mission_reserve,
    mission_used,
    mission_feasible,
    mission_limit_phase,
    phase_status,
    phase_rpm,
    phase_power,
    phase_energy,
    // Every order's last columns.
    reason,
    none_note,
    infeasible_note,
    source,
    warnings,
};

// k is 0-based and the suffix 1-based: "rpm" with k = 1 of 3 points becomes "rpm_2", while a
// single point leaves it "rpm".
std::string suffixed(const std::string& key, std::size_t k, std::size_t points) {
    return points > 1 ? key + "_" + std::to_string(k + 1) : key;
}

const char* status_name(DesignStatus s) {
    switch (s) {
        case DesignStatus::measured:
            return "measured";
        case DesignStatus::computed:
            return "computed";
        case DesignStatus::extrapolated:
            return "extrapolated";
        case DesignStatus::none:
            return "none";
    }
    // Reached only by a value outside the enumerators; such a status reads as none.
    return "none";
}

// Appends columns to a vector it does not own, the table's columns_, in the order they are to be
// shown. The reference add and add_point return is for setting further fields at once: the next
// add may reallocate the vector and leave it dangling.
class Columns {
  public:
    explicit Columns(std::vector<Column>& out) : out_(out) {}

    Column& add(What what, std::string key, std::string unit, Kind kind,
                unsigned outputs = in_csv | in_json | in_table) {
        Column c;
        // The heading starts as a copy of the key, taken before the next line moves the key away.
        c.heading = key;
        c.key = std::move(key);
        c.unit = std::move(unit);
        c.kind = kind;
        c.outputs = outputs;
        c.what = what;
        out_.push_back(std::move(c));
        return out_.back();
    }

    // A per-point column, suffixed _1, _2, ... with several points.
    Column& add_point(What what, const std::string& key, std::string unit, Kind kind, std::size_t k,
                      std::size_t points, const std::string& heading = {}) {
        // Per-point columns take the default outputs: csv, JSON and the text table.
        Column& c = add(what, suffixed(key, k, points), std::move(unit), kind);
        if (!heading.empty()) {
            // A heading of its own gets the same suffix as the key, so advance_ratio_2 is headed
            // J_2.
            c.heading = suffixed(heading, k, points);
        }
        // cells() reads this index back to pick the result of the right point.
        c.point = static_cast<std::uint16_t>(k);
        return c;
    }

    std::vector<Column>& all() { return out_; }

  private:
    std::vector<Column>& out_;
};

// Builds the closest order's columns. There is no status column here: a propeller without a usable
// point shows as "none" in its efficiency text and by its reason.
void closest_columns(const Answer& answer, Columns& add) {
    const std::size_t points = answer.points().size();
    add.add(rank, "rank", "", Kind::whole);
    add.add(name, "name", "", Kind::text);
    // Efficiency, rpm and torque are the window's texts; the closest point's airspeed and
    // thrust and its distance numbers. JSON leaves out all but the efficiency ("none")
    // where there is no usable point, and keeps the unrounded numbers apart.
    for (std::size_t k = 0; k < points; ++k) {
        add.add_point(closest_efficiency, "efficiency", "%", Kind::text, k, points);
        add.add_point(closest_rpm, "rpm", "RPM", Kind::text, k, points);
        add.add_point(closest_torque, "torque", "N·m", Kind::text, k, points);
        add.add_point(closest_velocity, "velocity", "m/s", Kind::number, k, points);
        add.add_point(closest_thrust, "thrust", "N", Kind::number, k, points);
        add.add_point(closest_distance, "distance", "", Kind::number, k, points);
        add.add_point(closest_within, "within", "", Kind::flag, k, points);
    }
    // Runs over the columns added so far, rank and name among them; the range test on what passes
    // those two by.
    for (Column& c : add.all()) {
        if (c.what >= closest_efficiency && c.what <= closest_within) {
            c.json_omit_empty = true;
            // The flag has no unrounded number to write, so it is left out of the values.
            c.json_values = c.what != closest_within;
        }
    }
    // Not a csv column: the text table shows the reason as a note and JSON as a key, and only
    // where there is one.
    Column& why = add.add(reason, "reason", "", Kind::text, in_json | in_note);
    why.json_omit_empty = true;
    why.note = "no usable point: ";
    add.add(source, "source", "", Kind::text, in_csv | in_json);
    add.add(warnings, "warnings", "", Kind::list, in_csv | in_json);
}

// The drive's columns (with motors), as the design and hover orders show them: one motor's
// figures, then with a source the battery's (at hover over every rotor), the throttle, the
// limits, full throttle and the endurance.
void drive_columns(const Answer& answer, Columns& add) {
    if (!answer.with_motors()) {
        return;
    }
    // The voltage and capacity tested below are optional settings of the query, so the set of
    // columns is the same for every row of one answer.
    const Supply& supply = answer.query().drive.supply;
    add.add(drive_current, "current", "A", Kind::number);
    add.add(drive_voltage, "voltage", "V", Kind::number);
    add.add(drive_input_power, "input_power", "W", Kind::number);
    add.add(drive_motor_efficiency, "motor_efficiency", "%", Kind::number);
    // With a source: what it delivers, whether it can, and the drive at full throttle;
    // the endurance with a capacity too.
    if (supply.voltage) {
        add.add(drive_battery_current, "battery_current", "A", Kind::number);
        add.add(drive_battery_voltage, "battery_voltage", "V", Kind::number);
        add.add(drive_battery_power, "battery_power", "W", Kind::number);
    }
    // Stands between the two blocks that need a voltage because it is shown without one too, and
    // the order of the calls is the order of the columns.
    add.add(drive_system_efficiency, "system_efficiency", "%", Kind::number);
    if (supply.voltage) {
        add.add(drive_throttle, "throttle", "%", Kind::number);
        add.add(drive_feasible, "feasible", "", Kind::flag);
        add.add(drive_limit, "limit", "", Kind::text);
        add.add(drive_max_thrust, "max_thrust", "N", Kind::number);
        add.add(drive_thrust_margin, "thrust_margin", "", Kind::number);
        // At hover with a mass: all the rotors' thrust at full throttle over its weight.
        if (answer.order() == Order::hover && answer.query().lift.mass) {
            add.add(drive_thrust_to_weight, "thrust_to_weight", "", Kind::number);
        }
        // Nested under the voltage test, so a capacity given without a voltage adds no endurance
        // column.
        if (supply.capacity_mah) {
            add.add(drive_endurance, "endurance", "min", Kind::number);
        }
    }
}

// rank,name[,motor],status: every order's first columns.
void leading_columns(const Answer& answer, Columns& add) {
    add.add(rank, "rank", "", Kind::whole);
    add.add(name, "name", "", Kind::text);
    // The motor gets a column only when the query has a motor list; with motors but no list, the
    // rows carry drive figures and no motor name.
    if (answer.with_motors() && answer.query().drive.motor_list) {
        add.add(motor_name, "motor", "", Kind::text);
    }
    add.add(status, "status", "", Kind::text);
}

// source,reason,warnings: the design and hover orders' last columns. The reason is the
// propeller's for a none, else the drive's for an infeasible pair; with motors the text
// table's note tells the two apart, without them every reason is a none's.
void closing_columns(const Answer& answer, Columns& add) {
    add.add(source, "source", "", Kind::text, in_csv | in_json);
    if (!answer.with_motors()) {
        // The note lead is set through the returned reference within the same statement, before
        // another add can move the column.
        add.add(reason, "reason", "", Kind::text, in_csv | in_json | in_note).note = "none: ";
    } else {
        add.add(reason, "reason", "", Kind::text, in_csv | in_json);
        // These two columns exist only as notes. Their cells are filled under separate conditions,
        // and a note whose text is empty is not shown.
        add.add(none_note, "none", "", Kind::text, in_note).note = "none: ";
        add.add(infeasible_note, "infeasible", "", Kind::text, in_note).note = "infeasible: ";
    }
    add.add(warnings, "warnings", "", Kind::list, in_csv | in_json);
}

void design_columns(const Answer& answer, Columns& add) {
    const std::size_t points = answer.points().size();
    leading_columns(answer, add);
    // Columns are grouped by point: with two points, all those ending in _1 come before the first
    // ending in _2.
    for (std::size_t k = 0; k < points; ++k) {
        add.add_point(design_efficiency, "efficiency", "%", Kind::number, k, points);
        add.add_point(design_rpm, "rpm", "RPM", Kind::number, k, points);
        add.add_point(design_power, "power", "W", Kind::number, k, points);
        add.add_point(design_torque, "torque", "N·m", Kind::number, k, points);
        add.add_point(design_advance_ratio, "advance_ratio", "", Kind::number, k, points, "J");
        // How far beyond the measured speeds, and the tip Mach number: what the limits
        // judge (kept where a limit made the answer none).
        add.add_point(design_beyond, "beyond", "\u00d7", Kind::number, k, points);
        add.add_point(design_tip_mach, "tip_mach", "", Kind::number, k, points, "Mach");
    }
    drive_columns(answer, add);
    closing_columns(answer, add);
}

// rank,name,status,rpm,power,torque,figure_of_merit,grams_per_watt,beyond,tip_mach,source,
// reason,warnings; the per-point columns suffixed with several points.
void hover_columns(const Answer& answer, Columns& add) {
    const std::size_t points = answer.points().size();
    leading_columns(answer, add);
    for (std::size_t k = 0; k < points; ++k) {
        // The design_ values are reused because cells() reads these figures from the same design
        // result in both orders; only the figure of merit and grams per watt have values of their
        // own.
        add.add_point(design_rpm, "rpm", "RPM", Kind::number, k, points);
        add.add_point(design_power, "power", "W", Kind::number, k, points);
        add.add_point(design_torque, "torque", "N·m", Kind::number, k, points);
        add.add_point(hover_figure_of_merit, "figure_of_merit", "", Kind::number, k, points, "FM");
        add.add_point(hover_grams_per_watt, "grams_per_watt", "g/W", Kind::number, k, points,
                      "g/W");
        add.add_point(design_beyond, "beyond", "", Kind::number, k, points);
        add.add_point(design_tip_mach, "tip_mach", "", Kind::number, k, points);
    }
    drive_columns(answer, add);
    closing_columns(answer, add);
}

void mission_columns(const Answer& answer, Columns& add) {
    leading_columns(answer, add);
    add.add(mission_energy, "energy", "Wh", Kind::number);
    add.add(mission_duration, "duration", "s", Kind::number, in_csv | in_json);
    add.add(mission_reserve, "reserve", "Wh", Kind::number);
    // Only the text table shows the used share; csv and JSON carry the energy and the reserve
    // instead.
    add.add(mission_used, "used", "%", Kind::number, in_table);
    add.add(mission_feasible, "feasible", "", Kind::flag);
    add.add(mission_limit_phase, "limit_phase", "", Kind::text);
    // Per phase, in file order: in csv suffixed _1, _2, ...; in JSON an object per phase.
    const Mission& mission = *answer.query().mission;
    for (std::size_t k = 0; k < mission.phases.size(); ++k) {
        const std::pair<What, const char*> per_phase[] = {{phase_status, "status"},
                                                          {phase_rpm, "rpm"},
                                                          {phase_power, "power"},
                                                          {phase_energy, "energy"}};
        for (const auto& [what, key] : per_phase) {
            // The suffix is added even for a single phase, unlike in suffixed(): a bare "status"
            // would clash with the key leading_columns has already added.
            Column& c = add.add(what, std::string(key) + "_" + std::to_string(k + 1),
                                what == phase_rpm      ? "RPM"
                                : what == phase_power  ? "W"
                                : what == phase_energy ? "Wh"
                                                       : "",
                                what == phase_status ? Kind::text : Kind::number, in_csv | in_json);
            // The phase number and phase_key let JSON gather a phase's columns into one object.
            // The same index goes into point as well, since that is the field cells() reads.
            c.phase = static_cast<int>(k);
            c.phase_key = key;
            c.point = static_cast<std::uint16_t>(k);
        }
    }
    add.add(source, "source", "", Kind::text, in_csv | in_json);
    // The lead is empty, so a mission's reason stands in the note by itself.
    add.add(reason, "reason", "", Kind::text, in_csv | in_json | in_note).note = "";
    add.add(warnings, "warnings", "", Kind::list, in_csv | in_json);
}

// NaN is how a missing figure arrives, and it becomes an empty cell here. Scaling a figure before
// the call is harmless, as NaN times 100 is still NaN.
void set_number(TableCell& cell, double x) {
    cell.number = x;
    cell.empty = std::isnan(x);
}

}  // namespace

// Keeps the address of the answer, not a copy, and fixes the columns from its order and query. Any
// order other than mission, closest or hover gets the design columns.
AnswerTable::AnswerTable(const Answer& answer) : answer_(&answer) {
    Columns add(columns_);
    if (answer.order() == Order::mission) {
        mission_columns(answer, add);
    } else if (answer.order() == Order::closest) {
        closest_columns(answer, add);
    } else if (answer.order() == Order::hover) {
        hover_columns(answer, add);
    } else {
        design_columns(answer, add);
    }
}

// Fills out with one cell per column for row i, which must be below rows(). Two indexes are at
// work: p, the row's propeller, for figures that depend on the propeller alone, and i for what
// belongs to the row, such as its motor, its drive and its place in the mission ranking.
void AnswerTable::cells(std::size_t i, std::vector<TableCell>& out) const {
    const Answer& a = *answer_;
    const RowIndex row = a.row(i);
    const std::size_t p = row.propeller;
    out.resize(columns_.size());
    // Fetched once for the row and shared by all its drive columns. Without motors, and for
    // missions, it stays default-constructed.
    Drive d;
    if (a.with_motors() && a.order() != Order::mission) {
        d = a.drive(i);
    }
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const Column& column = columns_[c];
        TableCell& cell = out[c];
        // out may still hold the previous row, so every field is reset before the switch. Cases
        // below rely on this: several set only one field and leave the rest at these values.
        cell.text.clear();
        cell.number = std::numeric_limits<double>::quiet_NaN();
        cell.flag = false;
        cell.empty = false;
        cell.list = nullptr;
        // The 0-based point, or the phase in a mission's per-phase columns; other cases do not use
        // it.
        const std::size_t k = column.point;
        // Column stores the tag as a plain integer because What is private to this source file.
        // Each tag was put there by Columns::add, so the cast back gives a valid What.
        switch (static_cast<What>(column.what)) {
            case rank:
                cell.number = static_cast<double>(i + 1);
                break;
            case name:
                cell.text = a.catalogue().names[p];
                break;
            case motor_name:
                cell.text = a.motor(i)->name;
                break;
            case status:
                // Missions keep their own ranking: order()[i] is the index of the result shown in
                // row i, and the mission cases below look results up the same way. In the other
                // orders the status belongs to the propeller.
                cell.text = status_name(a.order() == Order::mission
                                            ? a.missions().result(a.missions().order()[i]).status
                                            : a.status(p));
                break;
            case closest_efficiency:
            case closest_rpm:
            case closest_torque:
            case closest_velocity:
            case closest_thrust:
            case closest_distance:
            case closest_within: {
                const PointResult& r = a.closest(p, k);
                // Without a usable point the efficiency becomes the text "none" and is not marked
                // empty, so JSON keeps it, while the point's other cells are empty and JSON drops
                // them.
                if (!r.usable) {
                    if (column.what == closest_efficiency) {
                        cell.text = "none";
                    } else {
                        cell.empty = true;
                    }
                    break;
                }
                const ClosestPoint& cp = r.closest;
                switch (static_cast<What>(column.what)) {
                    case closest_efficiency:
                        // Efficiency, rpm and torque carry both forms: the text is what csv
                        // prints, the number is the unrounded value JSON adds.
                        cell.text = cp.efficiency_text;
                        cell.number = cp.efficiency;
                        break;
                    case closest_rpm:
                        cell.text = cp.rpm_text;
                        cell.number = cp.rpm;
                        break;
                    case closest_torque:
                        cell.text = cp.torque_text;
                        cell.number = cp.torque;
                        break;
                    case closest_velocity:
                        cell.number = cp.closest_V;
                        break;
                    case closest_thrust:
                        cell.number = cp.closest_T;
                        break;
                    case closest_distance:
                        cell.number = cp.distance;
                        break;
                    // Only closest_within is left here, since the outer case labels admit no other
                    // value.
                    default:
                        cell.flag = r.within;
                        break;
                }
                break;
            }
            case design_efficiency:
                // The result is a fraction and the column a percentage: 0.786 becomes 78.6. The
                // drive's efficiencies and throttle are scaled the same way.
                set_number(cell, a.design(p, k).efficiency * 100);
                break;
            case design_rpm:
                set_number(cell, a.design(p, k).rpm);
                break;
            case design_power:
                set_number(cell, a.design(p, k).power);
                break;
            case design_torque:
                set_number(cell, a.design(p, k).torque);
                break;
            case design_advance_ratio:
                set_number(cell, a.design(p, k).advance_ratio);
                break;
            case hover_figure_of_merit:
                set_number(cell, a.figure_of_merit(p, k));
                break;
            case hover_grams_per_watt:
                set_number(cell, a.grams_per_watt(p, k));
                break;
            case design_beyond:
                set_number(cell, a.design(p, k).beyond);
                break;
            case design_tip_mach:
                set_number(cell, a.design(p, k).tip_mach);
                break;
            case drive_current:
                set_number(cell, d.current);
                break;
            case drive_voltage:
                set_number(cell, d.voltage);
                break;
            case drive_input_power:
                set_number(cell, d.input_power);
                break;
            case drive_motor_efficiency:
                set_number(cell, d.motor_efficiency * 100);
                break;
            case drive_battery_current:
                set_number(cell, d.battery_current);
                break;
            case drive_battery_voltage:
                set_number(cell, d.battery_voltage);
                break;
            case drive_battery_power:
                set_number(cell, d.battery_power);
                break;
            case drive_limit:
                cell.text = drive_limit_name(d.limit);
                break;
            case drive_max_thrust:
                set_number(cell, a.max_thrust(i));
                break;
            case drive_thrust_margin:
                // Over one rotor's share of the thrust (the design thrust without rotors).
                set_number(cell, a.max_thrust(i) / a.rotor_points().front().thrust);
                break;
            case drive_thrust_to_weight:
                // An unset rotor count is taken as one. Four rotors of 10 N each lifting 2 kg give
                // 40 / (2 * 9.81), about 2.04. drive_columns adds this column only when a mass is
                // set, so the fallback of 0 is not what the division normally sees.
                set_number(cell, static_cast<double>(a.query().lift.rotors.value_or(1)) *
                                     a.max_thrust(i) /
                                     (a.query().lift.mass.value_or(0) * standard_gravity));
                break;
            case drive_system_efficiency:
                set_number(cell, d.system_efficiency * 100);
                break;
            case drive_throttle:
                set_number(cell, d.throttle * 100);
                break;
            case drive_feasible:
                cell.flag = d.feasible;
                // A drive that is not valid has no answer to give, which is different from "no":
                // the cell is empty and the flag is not shown.
                cell.empty = !d.valid;
                break;
            case drive_endurance:
                set_number(cell, d.endurance);
                break;
            case mission_energy:
                set_number(cell, a.missions().result(a.missions().order()[i]).energy);
                break;
            case mission_duration:
                // Taken from the mission itself, so it is the same in every row, also for a
                // propeller whose status is none.
                cell.number = a.missions().mission().duration();
                break;
            case mission_reserve:
                set_number(cell, a.missions().result(a.missions().order()[i]).reserve);
                break;
            case mission_used:
                set_number(cell, a.missions().result(a.missions().order()[i]).share * 100);
                break;
            case mission_feasible: {
                const MissionResult& r = a.missions().result(a.missions().order()[i]);
                cell.flag = r.feasible;
                // With status none there is nothing to judge, so the cell is empty instead of
                // reading "no".
                cell.empty = r.status == DesignStatus::none;
                break;
            }
            case mission_limit_phase: {
                const MissionResult& r = a.missions().result(a.missions().order()[i]);
                // A negative index means that no phase is the limit; the text then stays blank, as
                // the reset left it.
                if (r.limit_phase >= 0) {
                    cell.text =
                        a.missions().mission().phases[static_cast<std::size_t>(r.limit_phase)].name;
                }
                break;
            }
            case phase_status:
            case phase_rpm:
            case phase_power:
            case phase_energy: {
                // k is the phase here, because mission_columns stored the phase number in point.
                const PhaseResult r = a.missions().phase(a.missions().order()[i], k);
                if (column.what == phase_status) {
                    cell.text = status_name(r.point.status);
                } else if (column.what == phase_rpm) {
                    set_number(cell, r.point.rpm);
                } else if (column.what == phase_power) {
                    set_number(cell, r.power);
                } else {
                    set_number(cell, r.energy);
                }
                break;
            }
            case reason:
                if (a.order() == Order::mission) {
                    // A mission's reason is looked up by row, the other orders' by propeller.
                    cell.text = a.mission_reason(i);
                    break;
                }
                cell.text = a.reason(p);
                // A pair with an operating point that its drive cannot fly says why.
                if (cell.text.empty() && d.valid && !d.feasible) {
                    // The propeller's own reason comes first; the drive's is used only when that
                    // is blank, so the cell never joins the two.
                    cell.text = a.drive_reason(i);
                }
                // The closest order states a reason only where there is no usable point.
                cell.empty = cell.text.empty() && column.json_omit_empty;
                break;
            case none_note:
                // The propeller's reason alone, so the "none: " lead is never put before a drive's
                // reason.
                cell.text = a.reason(p);
                break;
            case infeasible_note:
                // The same drive test as for the reason column. When it fails the text stays blank
                // and the line gets no such note.
                if (d.valid && !d.feasible) {
                    cell.text = a.drive_reason(i);
                }
                break;
            case source:
                cell.text = a.source(p);
                // Decided by the whole catalogue, not by this propeller: where the catalogue has
                // sources, a propeller with a blank one still gets a cell that is not marked
                // empty.
                cell.empty = !a.catalogue().has_sources();
                break;
            case warnings:
                // Points at the answer's own list without copying it, so the cell is good only
                // while the answer keeps that list.
                cell.list = &a.warnings(p);
                break;
        }
    }
}

}  // namespace quorrin::selection
