/*
 * Turns a parsed test-stand or tunnel table into propeller performance points, corrected to the
 * reference air density. The header row is resolved first: each column gets a quantity and a unit
 * map, the columns that will not be used are removed, and the file is refused if what remains
 * cannot give a point. Each data row then takes one of two paths. Rows with airspeed become
 * forward-flight points in the result at once, while rows at rest are held back until the whole
 * file is read, because the sign of their torque is judged across all of them. Rows that are
 * merely unusable are counted by reason, whereas malformed ones throw with their line. The label
 * parser at the end supplies the key by which points are grouped.
 */
#include "core/catalogue/importers/stand_csv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "core/atmosphere.h"
#include "core/catalogue/importers/measurement_bounds.h"
#include "core/catalogue/importers/stand_columns.h"
#include "core/catalogue/writer.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/quoted_field.h"
#include "core/trim.h"
#include "core/units.h"

namespace quorrin {

namespace {

// Also the size of columns_, which is indexed by the enumerator's value: a quantity added after
// Density would index past the end of the array.
constexpr std::size_t quantity_count = static_cast<std::size_t>(StandQuantity::Density) + 1;

// The bound of a quantity's values in its own unit (the reader's, after the column's unit).
const MeasurementBound& bound_of(StandQuantity q) {
    switch (q) {
        case StandQuantity::Airspeed:
            return airspeed_bound;
        case StandQuantity::Rotation:
            return rotation_bound;
        case StandQuantity::Thrust:
            return thrust_bound;
        case StandQuantity::Torque:
            return torque_bound;
        case StandQuantity::Power:
            return power_bound;
        case StandQuantity::Temperature:
            return temperature_bound;
        case StandQuantity::Pressure:
            return pressure_bound;
        case StandQuantity::Density:
            return density_bound;
        // Efficiency is held to the ratio bound. A propeller label is text that propeller_of
        // reads, so value() is not asked for one and this case only completes the switch.
        case StandQuantity::Efficiency:
        case StandQuantity::Propeller:
            break;
    }
    return ratio_bound;
}

// One header column in use. The index is its zero-based place in a record's fields, and the header
// keeps the full text with its unit, for messages and notes.
struct Column {
    std::size_t index = 0;
    StandUnit unit;
    std::string header;
    int rank = 0;
    bool electrical = false;  // a motor's electrical speed
};

// Reads one table, once: the counters, the static rows and the chosen columns build up during
// read() and are not reset. The table and the options are held by reference, so both must outlive
// the reader.
class FileReader {
  public:
    FileReader(const CsvTable& table, const StandOptions& options)
        : table_(table), options_(options) {}

    StandFileResult read();

  private:
    // Throws, so the code after a failed check may dereference the optional it has just tested.
    [[noreturn]] void fail(std::size_t line, const std::string& what) const {
        throw CatalogueError(line_location(table_.display_name, line) + ": " + what);
    }
    StandUnit unit_of(std::size_t line, const std::string& text, const StandHeader& split,
                      StandQuantity q) const;
    void find_columns(StandFileResult& result);
    bool has_nonzero_value(const Column& c) const;
    void choose_rotation(StandFileResult& result);
    void require_static_torque() const;
    bool any_field_missing(const CsvRecord& r) const;
    bool is_static_row(const CsvRecord& r) const;
    bool static_field_missing(const CsvRecord& r) const;
    StandPropeller propeller_of(const CsvRecord& r) const;
    double density_of(const CsvRecord& r) const;
    void read_static_row(const CsvRecord& r, StandFileResult& result);
    void finish_static(StandFileResult& result);
    void require(StandQuantity q) const;
    std::optional<double> value(const CsvRecord& r, StandQuantity q) const;
    double required_value(const CsvRecord& r, StandQuantity q) const;
    // Meaningful once find_columns has run, and for Rotation once choose_rotation has. After
    // read() has removed the unused columns, an empty slot means the quantity plays no part in the
    // rows.
    const std::optional<Column>& column(StandQuantity q) const {
        return columns_[static_cast<std::size_t>(q)];
    }
    void read_row(const CsvRecord& r, StandFileResult& result);

    const CsvTable& table_;
    const StandOptions& options_;
    std::array<std::optional<Column>, quantity_count> columns_;
    // Forward and static points count together against max_value_rows.
    std::size_t points_ = 0;         // points kept so far
    // choose_rotation keeps pointers into this vector, so it must not grow after find_columns.
    std::vector<Column> rotations_;  // every rotation speed column, in header order
    // The loaded static rows in file order, torque with its sign, and their lines.
    struct StaticRow {
        StandPropeller propeller;
        StaticPoint point;  // power from the signed torque
        std::size_t line = 0;
    };
    // Held here rather than in the result, because finish_static must see every row's torque sign
    // before any of them is accepted.
    std::vector<StaticRow> static_rows_;
    std::size_t forward_points_ = 0;
    std::size_t static_without_torque_ = 0;  // airspeed-0 rows dropped for want of torque
    // Each propeller's place in the result: a hash lookup a row.
    std::unordered_map<StandPropeller, std::size_t, StandPropellerHash> propeller_index_;
    // The starting value is the largest index, which is never below the result's size, so the
    // first forward row goes to the lookup.
    std::size_t last_propeller_ = static_cast<std::size_t>(-1);  // the last row's
    // The last propeller label parsed and its propeller (propeller_of).
    mutable bool last_label_parsed_ = false;
    // Mutable because the const propeller_of fills them; they change its speed, not its answer.
    mutable std::string last_label_;
    mutable StandPropeller last_label_propeller_;
};

// Gives the column's map to the quantity's own unit, or refuses the file at the header's line,
// telling a header with no unit from one whose unit is not accepted.
StandUnit FileReader::unit_of(std::size_t line, const std::string& text, const StandHeader& split,
                              StandQuantity q) const {
    const std::optional<StandUnit> unit = stand_unit(q, split);
    if (!unit) {
        fail(line, "column " + quoted_field(text) + ": " +
                       (split.unit.empty() ? std::string("no unit")
                                           : "unknown unit " + quoted_field(split.unit)) +
                       " for " + stand_quantity_label(q) +
                       "; accepted units: " + stand_accepted_units(q));
    }
    return *unit;
}

void FileReader::find_columns(StandFileResult& result) {
    const CsvRecord& header = table_.records.front();
    for (std::size_t k = 0; k < header.fields.size(); ++k) {
        const std::string text(header.fields[k].text);
        const StandHeader split = split_stand_header(text);
        // Tested before the column's kind: under a name such as "efficiency" it could otherwise be
        // taken for an efficiency column, and its unit would then refuse the whole file.
        if (stand_specific_thrust(split)) {
            result.notes.push_back("column " + quoted_field(text) +
                                   " is thrust per power (specific thrust), not a propeller "
                                   "efficiency: not used");
            continue;
        }
        const std::optional<StandColumnKind> kind = stand_column_kind(split);
        if (!kind) {
            // A blank header is passed over without a note, but its place still counts in k, so
            // the columns after it keep their right index.
            if (!trimmed(text).empty()) {
                result.unused_columns.push_back(text);
            }
            continue;
        }
        if (kind->quantity == StandQuantity::Rotation) {
            // Every speed column is kept, since the choice depends on the values below the header.
            // Each one's unit is checked here, so an unknown unit refuses the file even if another
            // speed column would have been chosen.
            rotations_.push_back(Column{k, unit_of(header.line, text, split, kind->quantity), text,
                                        kind->rank, stand_electrical_speed(split)});
            continue;
        }
        std::optional<Column>& slot = columns_[static_cast<std::size_t>(kind->quantity)];
        // On equal rank the leftmost column stays. With a column of rank 1 held, a later one of
        // rank 0 replaces it and the held one is listed as unused; a second column of rank 1 is
        // itself listed as unused, and its unit is not looked at.
        if (slot && slot->rank <= kind->rank) {
            result.unused_columns.push_back(text);  // another column of the same quantity
            continue;
        }
        const StandUnit unit = unit_of(header.line, text, split, kind->quantity);
        if (slot) {
            result.unused_columns.push_back(slot->header);
        }
        slot = Column{k, unit, text, kind->rank};
    }
}

// Stops at the first number other than 0. Short rows and text that is no number are passed over
// here; such text is reported by value() if the column is chosen and the row is read that far.
bool FileReader::has_nonzero_value(const Column& c) const {
    for (std::size_t k = 1; k < table_.records.size(); ++k) {
        const CsvFields fields = table_.records[k].fields;
        if (c.index < fields.size()) {
            const std::optional<double> x = csv_number(fields[c.index].text);
            if (x && *x != 0) {
                return true;
            }
        }
    }
    return false;
}

// The first speed column by rank (optical first) with a value other than 0; an electrical
// speed only with the pole count. When none has values, the first is kept, and its rows
// are dropped as not turning.
void FileReader::choose_rotation(StandFileResult& result) {
    std::vector<const Column*> by_rank;
    for (const Column& c : rotations_) {
        by_rank.push_back(&c);
    }
    // Stable, so columns of equal rank stay in header order and the leftmost is tried first.
    std::stable_sort(by_rank.begin(), by_rank.end(),
                     [](const Column* a, const Column* b) { return a->rank < b->rank; });
    const Column* chosen = nullptr;
    const Column* electrical_with_values = nullptr;
    for (const Column* c : by_rank) {
        if (!has_nonzero_value(*c)) {
            continue;
        }
        // Without the pole count an electrical speed cannot be used, but the first one with values
        // is remembered: if no other column has values, the message below names it.
        if (c->electrical && !options_.poles) {
            electrical_with_values = electrical_with_values ? electrical_with_values : c;
            continue;
        }
        chosen = c;
        break;
    }
    if (chosen == nullptr && electrical_with_values != nullptr) {
        fail(table_.records.front().line,
             "column " + quoted_field(electrical_with_values->header) +
                 " is the only rotation speed with values, and it is the motor's electrical "
                 "speed (pole pairs times the shaft's); give " +
                 options_.names.poles +
                 " P, the motor's magnet poles, to read the shaft's speed as electrical x 2 / P");
    }
    if (chosen == nullptr && !by_rank.empty()) {
        chosen = by_rank.front();
    }
    // The pointers lead into rotations_ itself, so comparing addresses singles out the chosen
    // column even when two headers have the same text.
    for (const Column& c : rotations_) {
        if (&c != chosen) {
            result.unused_columns.push_back(c.header);
        }
    }
    // No speed column at all: the slot stays empty, and require(Rotation) in read() reports it.
    if (chosen == nullptr) {
        return;
    }
    Column column = *chosen;
    if (column.electrical) {
        // The pole pairs are P / 2, so with P = 14 an electrical 70,000 RPM becomes 70,000 x 2 /
        // 14 = 10,000 at the shaft. The ratio goes into the factor of a copy of the column, so
        // value() applies it together with the unit. Writing 2.0 keeps the division out of whole
        // numbers, where 2 / 14 would be 0.
        column.unit.factor *= 2.0 / *options_.poles;
        result.notes.push_back("column " + quoted_field(column.header) +
                               " read as the shaft's speed: electrical RPM x 2 / " +
                               std::to_string(*options_.poles) + " (" + options_.names.poles + " " +
                               std::to_string(*options_.poles) + ")");
    }
    if (rotations_.size() > 1) {
        result.notes.push_back("rotation speed from column " + quoted_field(column.header));
    }
    columns_[static_cast<std::size_t>(StandQuantity::Rotation)] = column;
}

// A static test gives no power but through its torque: thrust and RPM alone leave the
// shaft power unknown.
void FileReader::require_static_torque() const {
    // Called for a file without an airspeed column, and from finish_static for one whose rows turn
    // out to be all at rest.
    if (column(StandQuantity::Torque)) {
        return;
    }
    fail(table_.records.front().line,
         "no torque column: a static test needs a torque column to give the shaft power "
         "(P = 2 pi n |Q|); accepted names: " +
             stand_accepted_names(StandQuantity::Torque) + " (" +
             stand_accepted_units(StandQuantity::Torque) +
             "). A test with an airspeed column gives forward-flight points from power or "
             "efficiency as well");
}

// Looks at the columns still in use, so a blank in a column that read() has removed costs no row.
// A record shorter than the header counts its absent fields as blank.
bool FileReader::any_field_missing(const CsvRecord& r) const {
    for (const std::optional<Column>& c : columns_) {
        if (c && (c->index >= r.fields.size() || trimmed(r.fields[c->index].text).empty())) {
            return true;
        }
    }
    return false;
}

void FileReader::require(StandQuantity q) const {
    if (column(q)) {
        return;
    }
    fail(table_.records.front().line,
         "no " + stand_quantity_label(q) + " column; accepted names: " + stand_accepted_names(q) +
             ", with the unit in parentheses or brackets (" + stand_accepted_units(q) + ")");
}

// Empty only when the file has no such column in use. A blank or unreadable field throws instead,
// which is why the row readers drop rows with blanks before they ask for numbers.
std::optional<double> FileReader::value(const CsvRecord& r, StandQuantity q) const {
    const std::optional<Column>& c = column(q);
    if (!c) {
        return std::nullopt;
    }
    const std::string text(c->index < r.fields.size() ? r.fields[c->index].text : "");
    if (trimmed(text).empty()) {
        fail(r.line, "column \"" + c->header + "\": empty field where a number is due");
    }
    const std::optional<double> number = csv_number(text);
    if (!number) {
        fail(r.line,
             "column " + quoted_field(c->header) + ": " + quoted_field(text) + " is not a number");
    }
    // Held to its quantity's bound in the reader's unit: 2,000,000 gf (19.6 N) is a real
    // thrust where 2,000,000 N is none.
    const double own = *number * c->unit.factor + c->unit.offset;
    check_measured(own, bound_of(q), c->header, text, table_.display_name, r.line);
    return own;
}

// Precondition: the column is in use, as the empty optional is dereferenced unchecked. read()
// ensures it for rotation and thrust and for pressure with temperature, and rows of a file without
// airspeed do not reach the forward path.
double FileReader::required_value(const CsvRecord& r, StandQuantity q) const {
    return *value(r, q);
}

// Without an airspeed column every row is static; with one, a row whose airspeed reads 0.
bool FileReader::is_static_row(const CsvRecord& r) const {
    const std::optional<Column>& c = column(StandQuantity::Airspeed);
    if (!c) {
        return true;
    }
    // The number is compared as written, before the column's unit. A negative airspeed is not
    // static: it goes on to read_row, which drops it with its reason. A field that gives no number
    // is not static either.
    const std::string text(c->index < r.fields.size() ? r.fields[c->index].text : "");
    const std::optional<double> x = csv_number(trimmed(text));
    return x && *x == 0;
}

// A static point needs the propeller, rotation, thrust, torque and air state of its row.
bool FileReader::static_field_missing(const CsvRecord& r) const {
    using Q = StandQuantity;
    // Power and efficiency are left out on purpose: a static point takes its power from the
    // torque, so a blank in either column does not cost the row.
    for (Q q : {Q::Propeller, Q::Rotation, Q::Thrust, Q::Torque, Q::Density, Q::Temperature,
                Q::Pressure}) {
        const std::optional<Column>& c = column(q);
        if (c && (c->index >= r.fields.size() || trimmed(r.fields[c->index].text).empty())) {
            return true;
        }
    }
    return false;
}

StandPropeller FileReader::propeller_of(const CsvRecord& r) const {
    // A diameter in the options holds for every row, and the propeller column is then not read.
    if (options_.diameter) {
        return StandPropeller{*options_.diameter, std::string(trimmed(options_.pitch)), "", ""};
    }
    const Column& c = *column(StandQuantity::Propeller);
    const std::string_view label = c.index < r.fields.size() ? r.fields[c.index].text : "";
    // A propeller's rows mostly follow one another: the same label is parsed once.
    if (last_label_parsed_ && label == last_label_) {
        return last_label_propeller_;
    }
    const std::optional<StandPropeller> parsed = parse_stand_propeller(std::string(label));
    if (!parsed) {
        fail(r.line, "column " + quoted_field(c.header) + ": " + quoted_field(label) +
                         " does not give the size as DIAMETERxPITCH in inches (12x6, "
                         "9x4.5E)");
    }
    // Labels are in inches and the bound is in metres: 12 gives 12 x 0.0254 = 0.3048 m. The label
    // is remembered after this check, so a repeated label skips both the parse and the check.
    check_measured(parsed->diameter * metres_per_inch, diameter_bound, c.header, label,
                   table_.display_name, r.line);
    last_label_.assign(label);
    last_label_propeller_ = *parsed;
    last_label_parsed_ = true;
    return *parsed;
}

// The first source present decides: the option, the density column, pressure with temperature,
// then the reference density. read() removes columns and names density_source in the same order,
// so the two must be changed together.
double FileReader::density_of(const CsvRecord& r) const {
    using Q = StandQuantity;
    double rho = rho_ref;
    if (options_.density) {
        rho = *options_.density;
    } else if (column(Q::Density)) {
        rho = required_value(r, Q::Density);
    } else if (column(Q::Pressure)) {
        rho = air_density(required_value(r, Q::Pressure), required_value(r, Q::Temperature));
    }
    // Written as !(rho > 0) so that a NaN is refused too. Both row readers divide by this value.
    if (!(rho > 0) || !std::isfinite(rho)) {
        fail(r.line, "the air density of the row is not above 0");
    }
    return rho;
}

// Turns one row at rest into a StaticRow, or counts it as dropped. Numbers are read before the
// drop tests, so an unreadable field fails the file even in a row that would have been dropped.
void FileReader::read_static_row(const CsvRecord& r, StandFileResult& result) {
    using Q = StandQuantity;
    if (!column(Q::Torque)) {
        ++static_without_torque_;
        ++result.dropped["airspeed 0 or below"];
        return;
    }
    if (static_field_missing(r)) {
        ++result.dropped["a value missing"];
        return;
    }
    const StandPropeller propeller = propeller_of(r);
    const double rpm = required_value(r, Q::Rotation);
    const double thrust = required_value(r, Q::Thrust);  // N
    const double torque = required_value(r, Q::Torque);  // N·m, either sign
    const double rho = density_of(r);
    const char* dropped = nullptr;
    if (!(rpm > 0)) {
        dropped = "RPM 0 or below";
    } else if (!(thrust > 0)) {
        // NaN is tested by name because it compares unequal to 0. With zero torque gone, the sign
        // of the power computed below tells the two mountings apart.
        dropped = "thrust 0 or below";
    } else if (torque == 0 || std::isnan(torque)) {
        dropped = "static torque 0";
    }
    if (dropped != nullptr) {
        ++result.dropped[dropped];
        return;
    }
    // At a given speed thrust and power grow in proportion to the air density. A row measured at
    // 0.9 times the reference density with 9 N is recorded as 9 / 0.9 = 10 N.
    const double to_reference = rho_ref / rho;
    StaticPoint point;
    point.rpm = rpm;
    point.thrust = thrust * to_reference;
    // Angular speed times torque: 6000 RPM is 100 turns a second, and with 0.5 N·m that gives 2 pi
    // x 100 x 0.5, about 314 W. A negative torque leaves the power negative until finish_static.
    // Static power stays in watts, where the forward points use horsepower.
    point.power = 2 * std::numbers::pi * (rpm / seconds_per_minute) * torque * to_reference;
    if (!std::isfinite(point.thrust) || !std::isfinite(point.power)) {
        fail(r.line,
             "the row's thrust or shaft power comes out beyond the largest number (the values "
             "are too large)");
    }
    // The count is raised before the comparison, so exactly max_value_rows points are accepted and
    // the next one fails.
    if (++points_ > max_value_rows) {
        fail(r.line, "more measured points than a catalogue sheet holds (" +
                         std::to_string(max_value_rows) + ")");
    }
    static_rows_.push_back(StaticRow{propeller, point, r.line});
}

// The static rows' torque has one sign, or the file is refused naming the lines of each.
void FileReader::finish_static(StandFileResult& result) {
    std::vector<std::size_t> positive;
    std::vector<std::size_t> negative;
    for (const StaticRow& row : static_rows_) {
        (row.point.power > 0 ? positive : negative).push_back(row.line);
    }
    if (!positive.empty() && !negative.empty()) {
        const auto lines = [](const std::vector<std::size_t>& of) {
            std::string out = of.size() == 1 ? "line " : "lines ";
            for (std::size_t k = 0; k < of.size() && k < 5; ++k) {
                out += (k == 0 ? "" : ", ") + std::to_string(of[k]);
            }
            return out + (of.size() > 5 ? " and " + std::to_string(of.size() - 5) + " more" : "");
        };
        // Reported at the first line of the smaller group, the rows more likely to be the odd
        // ones: with 40 positive and 2 negative, the first negative line. On a tie it is the first
        // positive line.
        fail(positive.size() <= negative.size() ? positive.front() : negative.front(),
             "the torque of the static rows has both signs (positive on " + lines(positive) +
                 ", negative on " + lines(negative) +
                 "); a stand mounted one way gives one sign on every loaded row, so the "
                 "rows of two mountings or a damaged column cannot be told apart");
    }
    // An airspeed column whose rows at rest are all the file has to offer: without torque they
    // give nothing, so the file is refused rather than returned empty. If there are forward
    // points, the dropped rows stay a count in the result.
    if (forward_points_ == 0 && static_rows_.empty() && static_without_torque_ > 0) {
        require_static_torque();
    }
    std::unordered_map<StandPropeller, std::size_t, StandPropellerHash> static_index;
    for (StaticRow& row : static_rows_) {
        // The sign has served its purpose in the check above; from here the power is its
        // magnitude.
        row.point.power = std::abs(row.point.power);
        // The size before insertion is the index a new propeller will get. For one already present
        // emplace changes nothing and found gives its earlier place, so propellers keep the order
        // of their first static row and points the order of the file.
        const auto [found, fresh] =
            static_index.emplace(row.propeller, result.static_points.size());
        if (fresh) {
            result.static_points.push_back({row.propeller, {}});
        }
        result.static_points[found->second].second.push_back(row.point);
    }
}

void FileReader::read_row(const CsvRecord& r, StandFileResult& result) {
    using Q = StandQuantity;
    // Extra fields are accepted while they are blank, as trailing commas leave them. This comes
    // before any drop, so a row with surplus content fails the file whatever its other values are.
    if (r.fields.size() > table_.records.front().fields.size()) {
        for (std::size_t k = table_.records.front().fields.size(); k < r.fields.size(); ++k) {
            if (!trimmed(r.fields[k].text).empty()) {
                fail(r.line, std::to_string(r.fields.size()) + " fields where the header has " +
                                 std::to_string(table_.records.front().fields.size()));
            }
        }
    }

    // Decided before the test for blanks, because a row at rest needs fewer fields than a forward
    // one.
    if (is_static_row(r)) {
        read_static_row(r, result);
        return;
    }
    if (any_field_missing(r)) {
        ++result.dropped["a value missing"];
        return;
    }

    const StandPropeller propeller = propeller_of(r);

    const double airspeed = required_value(r, Q::Airspeed);  // m/s
    const double rpm = required_value(r, Q::Rotation);
    const double thrust = required_value(r, Q::Thrust);  // N
    // Each of these three is empty when its column is not in use, but read() has made sure that at
    // least one is there. All are parsed before the drop tests, so a bad number is an error even
    // in a row that would be dropped.
    const std::optional<double> torque = value(r, Q::Torque);
    const std::optional<double> power_column = value(r, Q::Power);
    const std::optional<double> efficiency = value(r, Q::Efficiency);

    const double rho = density_of(r);

    std::optional<double> power;  // W
    if (torque) {
        power = 2 * std::numbers::pi * (rpm / seconds_per_minute) * *torque;
    } else if (power_column) {
        power = *power_column;
    }

    const char* dropped = nullptr;
    // The tests are negated so that NaN is dropped as well. The first reason that applies is the
    // only one counted for the row.
    if (!(airspeed > 0)) {
        dropped = "airspeed 0 or below";
    } else if (!(rpm > 0)) {
        dropped = "RPM 0 or below";
    } else if (!(thrust > 0)) {
        dropped = "thrust 0 or below";
    } else if (power && !(*power > 0)) {
        dropped = "shaft power 0 or below";
    } else if (efficiency && !(*efficiency > 0)) {
        dropped = "efficiency 0 or below";
    }
    if (dropped != nullptr) {
        ++result.dropped[dropped];
        return;
    }

    StandPoint point;
    point.v_mph = airspeed / metres_per_second_per_mph;
    point.rpm = rpm;
    const double to_reference = rho_ref / rho;
    // With an efficiency column the shaft power follows from it, also when a torque column stands
    // beside it: 10 N at 20 m/s is 200 W of useful power, and at 0.8 the shaft takes 200 / 0.8 =
    // 250 W.
    if (efficiency) {
        point.eff = *efficiency;
        point.hp = thrust * airspeed / (*efficiency * watts_per_horsepower) * to_reference;
    } else {
        // The same relation the other way: 200 W useful from 250 W at the shaft gives 0.8. The
        // density correction is left off, since it would scale thrust and power alike and cancel
        // out. The power is set here, because without efficiency the file has torque or a power
        // column.
        point.eff = thrust * airspeed / *power;
        point.hp = *power / watts_per_horsepower * to_reference;
    }

    // A computed value that overflows (a huge thrust or power) is this row's fault, not
    // the workbook's that would refuse to hold it.
    if (!std::isfinite(point.v_mph) || !std::isfinite(point.hp) || !std::isfinite(point.eff)) {
        fail(r.line,
             "the row's airspeed, power or efficiency comes out beyond the largest "
             "number (the values are too large)");
    }
    if (++points_ > max_value_rows) {
        fail(r.line, "more measured points than a catalogue sheet holds (" +
                         std::to_string(max_value_rows) + ")");
    }

    ++forward_points_;
    // A propeller's rows mostly follow one another: the last one's place needs no lookup.
    if (last_propeller_ >= result.propellers.size() ||
        !(result.propellers[last_propeller_].first == propeller)) {
        const auto [found, fresh] = propeller_index_.emplace(propeller, result.propellers.size());
        if (fresh) {
            result.propellers.push_back({propeller, {}});
        }
        // An index rather than a pointer, as result.propellers may move its elements when it
        // grows.
        last_propeller_ = found->second;
    }
    result.propellers[last_propeller_].second.push_back(point);
}

// The order matters: columns are settled and the unused ones removed before the first row, because
// the row readers judge blanks and take values by what is left in columns_.
StandFileResult FileReader::read() {
    using Q = StandQuantity;
    StandFileResult result;
    if (table_.records.empty()) {
        fail(1, "the file is empty (no header row)");
    }
    find_columns(result);
    choose_rotation(result);
    require(Q::Rotation);
    require(Q::Thrust);
    if (!column(Q::Airspeed)) {
        require_static_torque();
        // Power and efficiency belong to forward flight: a static test's power is its torque's.
        for (Q q : {Q::Power, Q::Efficiency}) {
            if (column(q)) {
                result.unused_columns.push_back(column(q)->header);
                columns_[static_cast<std::size_t>(q)].reset();
            }
        }
    }
    if (!column(Q::Torque) && !column(Q::Power) && !column(Q::Efficiency)) {
        fail(table_.records.front().line,
             "no torque, shaft power or efficiency column; accepted names: " +
                 stand_accepted_names(Q::Torque) + " (" + stand_accepted_units(Q::Torque) + "), " +
                 stand_accepted_names(Q::Power) + " (" + stand_accepted_units(Q::Power) + "), " +
                 stand_accepted_names(Q::Efficiency) + " (" + stand_accepted_units(Q::Efficiency) +
                 ")");
    }
    // Measured torque gives the power; a power column beside it is not used.
    if (column(Q::Torque) && column(Q::Power)) {
        result.unused_columns.push_back(column(Q::Power)->header);
        columns_[static_cast<std::size_t>(Q::Power)].reset();
    }
    if (options_.diameter) {
        if (column(Q::Propeller)) {
            result.unused_columns.push_back(column(Q::Propeller)->header);
            columns_[static_cast<std::size_t>(Q::Propeller)].reset();
        }
    } else if (!column(Q::Propeller)) {
        fail(table_.records.front().line,
             "no propeller column (" + stand_accepted_names(Q::Propeller) +
                 ", with sizes such as 12x6); or give " + options_.names.diameter + " and " +
                 options_.names.pitch);
    }

    if (options_.density) {
        result.density_source =
            options_.names.density + " " + whole_text(*options_.density) + " kg/m^3";
        for (Q q : {Q::Density, Q::Temperature, Q::Pressure}) {
            if (column(q)) {
                result.unused_columns.push_back(column(q)->header);
                columns_[static_cast<std::size_t>(q)].reset();
            }
        }
    } else if (column(Q::Density)) {
        result.density_source = "column \"" + column(Q::Density)->header + "\"";
        for (Q q : {Q::Temperature, Q::Pressure}) {
            if (column(q)) {
                result.unused_columns.push_back(column(q)->header);
                columns_[static_cast<std::size_t>(q)].reset();
            }
        }
    } else if (column(Q::Pressure) || column(Q::Temperature)) {
        require(Q::Pressure);
        require(Q::Temperature);
        result.density_source = "columns \"" + column(Q::Temperature)->header + "\" and \"" +
                                column(Q::Pressure)->header + "\"";
    } else {
        result.density_source =
            "not given, taken as the reference density " + whole_text(round3(rho_ref)) + " kg/m^3";
    }

    // Record 0 is the header. The row count includes the rows that are dropped.
    for (std::size_t k = 1; k < table_.records.size(); ++k) {
        ++result.rows;
        read_row(table_.records[k], result);
    }
    finish_static(result);
    return result;
}

}  // namespace

namespace {

// Compares characters directly, so it does not depend on the locale and takes the bytes of UTF-8
// text, which std::isspace must not be given as negative char values.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A decimal at text[at]: digits, then '.' and digits when a digit follows the point.
// Returns its end; at itself when no digit is there.
std::size_t decimal_end(std::string_view text, std::size_t at) {
    // A point without a digit after it is left out: "4.5E" ends after 4.5, and "12." ends after
    // 12.
    std::size_t end = at;
    while (end < text.size() && is_digit(text[end])) {
        ++end;
    }
    if (end > at && end + 1 < text.size() && text[end] == '.' && is_digit(text[end + 1])) {
        end += 1;
        while (end < text.size() && is_digit(text[end])) {
            ++end;
        }
    }
    return end;
}

// The end of the size sign at text[at] ('x', 'X' or U+00D7), or at when there is none.
std::size_t times_end(std::string_view text, std::size_t at) {
    if (at < text.size() && (text[at] == 'x' || text[at] == 'X')) {
        return at + 1;
    }
    // The multiplication sign is two bytes in UTF-8, hence the step of 2.
    if (text.substr(at).starts_with("\xC3\x97")) {
        return at + 2;
    }
    return at;
}

std::size_t skip_spaces(std::string_view text, std::size_t at) {
    while (at < text.size() && is_space(text[at])) {
        ++at;
    }
    return at;
}

}  // namespace

std::size_t StandPropellerHash::operator()(const StandPropeller& p) const {
    std::size_t h = std::hash<double>{}(p.diameter);
    // Multiplying before each step makes the position count, so the same text as family or as
    // variant normally hashes differently. Overflow simply wraps in the unsigned type.
    for (const std::string* text : {&p.pitch, &p.family, &p.variant}) {
        h = h * 1000003 ^ std::hash<std::string>{}(*text);
    }
    return h;
}

// "Slow 9x4.5E" gives diameter 9, pitch "4.5" and variant "Slow E"; the family is not filled in
// here. Empty when the label holds no size.
std::optional<StandPropeller> parse_stand_propeller(const std::string& label) {
    // The first decimal, blanks, a size sign, blanks and a decimal: the text before is
    // the variant's lead, the text after its tail. One pass: a digit run that does not
    // start a size cannot start one at any later digit of the same run either (what
    // follows it is the same), so each run is tried once and the scan stays linear in
    // the label's length.
    const std::string_view text = label;
    std::size_t at = 0;
    while (at < text.size()) {
        if (!is_digit(text[at])) {
            ++at;
            continue;
        }
        const std::size_t diameter_end = decimal_end(text, at);
        const std::size_t sign = skip_spaces(text, diameter_end);
        const std::size_t sign_end = times_end(text, sign);
        const std::size_t pitch_at = sign_end > sign ? skip_spaces(text, sign_end) : sign;
        const std::size_t pitch_end = sign_end > sign ? decimal_end(text, pitch_at) : pitch_at;
        // No sign, or no number after it. In "2-blade 12x6" the run "2" ends here, the scan goes
        // on, and 12x6 is found with "2-blade" as the variant's lead.
        if (pitch_end == pitch_at) {
            // Past this digit run (and a fraction read with it) for the next try.
            at = diameter_end;
            continue;
        }
        const std::optional<double> diameter = csv_number(text.substr(at, diameter_end - at));
        const std::optional<double> pitch = csv_number(text.substr(pitch_at, pitch_end - pitch_at));
        // A diameter of 0 rejects the label outright, with no search for a later size; a pitch of
        // 0 is accepted.
        if (!diameter || !pitch || !(*diameter > 0)) {
            return std::nullopt;
        }
        StandPropeller out;
        out.diameter = *diameter;
        // Written anew from the number instead of copied, so "12x6" and "12x6.0" give the same
        // propeller and their rows are grouped together.
        out.pitch = whole_text(*pitch);
        out.variant = std::string(trim_spaces(text.substr(0, at)));
        const std::string_view suffix = trim_spaces(text.substr(pitch_end));
        if (!suffix.empty()) {
            out.variant += out.variant.empty() ? "" : " ";
            out.variant += suffix;
        }
        return out;
    }
    return std::nullopt;
}

// A new reader for each call, so nothing carries over from one file to the next.
StandFileResult read_stand_csv(const CsvTable& table, const StandOptions& options) {
    return FileReader(table, options).read();
}

}  // namespace quorrin
