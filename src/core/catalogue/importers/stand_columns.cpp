/*
 * Recognises which quantity and unit a test-stand column header names, and gives the factor and
 * offset that convert its values. split_stand_header parts the header into name and unit;
 * stand_column_kind then looks up the name and stand_unit the unit, each folded to a key first so
 * that case and punctuation do not matter. Both lookups, and the functions that list labels, names
 * and units for messages, read one table, so a new spelling needs an entry there and no new code.
 */
#include "core/catalogue/importers/stand_columns.h"

#include <array>
#include <numbers>
#include <vector>

#include "core/trim.h"
#include "core/units.h"

namespace quorrin {

namespace {

struct UnitName {
    const char* key;  // as unit_key gives it
    // The converted value is the file's value times factor plus offset, in m/s, RPM, N, N·m, W, K,
    // Pa, kg/m^3 or a fraction. Only temperatures need an offset: 50 °F gives 50 * 5/9 + 273.15 -
    // 32 * 5/9 = 283.15 K.
    double factor;
    double offset;
};

// One quantity's row in the table. Names and unit keys are compared with folded text, so an entry
// written here with a capital letter or a '-' could never match.
struct QuantityInfo {
    StandQuantity quantity;
    const char* label;
    std::vector<const char*> names;  // as name_key gives them, first choice first
    std::vector<UnitName> units;
    // Kept by hand apart from units: a unit added there is accepted at once but is named in
    // messages only when added here too.
    const char* shown_units;  // for messages
    bool unitless_allowed;    // a header without unit (factor 1)
};

// Exact conversion factors from core/units.h. Horsepower is the catalogue's own, so an hp
// column passes through.
constexpr double g0 = standard_gravity;
constexpr double lbf = newtons_per_pound_force;
constexpr double inch = metres_per_inch;
constexpr double kmh = metres_per_second_per_kmh;
constexpr double knot = metres_per_second_per_knot;

// Built on the first call and shared by reference afterwards. Bare mass units under thrust mean
// the weight of that mass, so 500 g is 500 * g0 / 1000, about 4.903 N. Rotation converts to turns
// a minute: 100 rad/s is 100 * 60 / (2 * pi), about 954.9 RPM. Torque units are listed in both
// orders, since "in-lbf" and "lbf-in" fold to different keys.
const std::vector<QuantityInfo>& quantities() {
    static const std::vector<QuantityInfo> table{
        {StandQuantity::Airspeed,
         "airspeed",
         {"airspeed", "air speed", "true airspeed", "velocity", "freestream velocity",
          "free stream velocity", "wind speed", "tunnel speed", "flow speed"},
         {{"m/s", 1, 0},
          {"mps", 1, 0},
          {"km/h", kmh, 0},
          {"kmh", kmh, 0},
          {"kph", kmh, 0},
          {"mph", metres_per_second_per_mph, 0},
          {"mi/h", metres_per_second_per_mph, 0},
          {"kn", knot, 0},
          {"kt", knot, 0},
          {"kts", knot, 0},
          {"knot", knot, 0},
          {"knots", knot, 0},
          {"ft/s", metres_per_foot, 0},
          {"fps", metres_per_foot, 0}},
         "m/s, km/h, mph, kn, ft/s",
         false},
        {StandQuantity::Rotation,
         "rotation speed",
         {"motor optical speed", "optical speed", "rpm", "rotation speed", "rotational speed",
          "rotor speed", "propeller speed", "prop speed", "shaft speed", "motor speed",
          "motor electrical speed", "electrical speed"},
         {{"rpm", 1, 0},
          {"rev/min", 1, 0},
          {"r/min", 1, 0},
          {"1/min", 1, 0},
          {"rps", seconds_per_minute, 0},
          {"rev/s", seconds_per_minute, 0},
          {"r/s", seconds_per_minute, 0},
          {"rad/s", seconds_per_minute / (2 * std::numbers::pi), 0}},
         "RPM, rev/min, rps, rev/s, rad/s",
         false},
        {StandQuantity::Thrust,
         "thrust",
         {"thrust", "propeller thrust", "prop thrust", "thrust force"},
         {{"n", 1, 0},
          {"kgf", g0, 0},
          {"kg", g0, 0},
          {"kp", g0, 0},
          {"gf", g0 / 1000, 0},
          {"g", g0 / 1000, 0},
          {"lbf", lbf, 0},
          {"lb", lbf, 0},
          {"ozf", lbf / 16, 0},
          {"oz", lbf / 16, 0}},
         "N, kgf, gf, lbf, ozf",
         false},
        {StandQuantity::Torque,
         "torque",
         {"torque", "shaft torque", "propeller torque", "prop torque", "motor torque"},
         {{"nm", 1, 0},
          {"inlbf", inch * lbf, 0},
          {"lbfin", inch * lbf, 0},
          {"inlb", inch * lbf, 0},
          {"lbin", inch * lbf, 0},
          {"ozin", inch * lbf / 16, 0},
          {"ozfin", inch * lbf / 16, 0},
          {"inoz", inch * lbf / 16, 0},
          {"inozf", inch * lbf / 16, 0}},
         "N·m (N-m, Nm), in-lbf, oz-in",
         false},
        {StandQuantity::Power,
         "shaft power",
         {"shaft power", "mechanical power", "motor mechanical power", "propeller power",
          "prop power", "brake power", "power"},
         {{"w", 1, 0}, {"kw", 1000, 0}, {"hp", watts_per_horsepower, 0}},
         "W, kW, hp",
         false},
        {StandQuantity::Efficiency,
         "efficiency",
         {"efficiency", "propeller efficiency", "prop efficiency", "propulsive efficiency", "eta",
          "\xCE\xB7", "eff"},
         {{"", 1, 0}, {"1", 1, 0}, {"fraction", 1, 0}, {"%", 0.01, 0}},
         "a fraction (no unit, or -) or %",
         true},
        {StandQuantity::Propeller,
         "propeller",
         {"propeller", "prop", "name", "propeller name", "prop name"},
         {},
         "none (labels such as 12x6)",
         true},
        {StandQuantity::Temperature,
         "air temperature",
         {"temperature", "air temperature", "ambient temperature", "temp", "air temp"},
         {{"c", 1, zero_celsius},
          {"degc", 1, zero_celsius},
          {"k", 1, 0},
          {"f", 5.0 / 9.0, zero_celsius - 32 * 5.0 / 9.0},
          {"degf", 5.0 / 9.0, zero_celsius - 32 * 5.0 / 9.0}},
         "°C, K, °F",
         false},
        {StandQuantity::Pressure,
         "air pressure",
         {"pressure", "air pressure", "ambient pressure", "barometric pressure",
          "atmospheric pressure", "static pressure"},
         {{"pa", 1, 0},
          {"hpa", 100, 0},
          {"mbar", 100, 0},
          {"kpa", 1000, 0},
          {"bar", 1e5, 0},
          {"inhg", pascals_per_inch_of_mercury, 0},
          {"mmhg", pascals_per_millimetre_of_mercury, 0},
          {"psi", lbf / (inch * inch), 0}},
         "Pa, hPa, mbar, kPa, bar, inHg, mmHg, psi",
         false},
        {StandQuantity::Density,
         "air density",
         {"density", "air density", "rho", "\xCF\x81"},
         {{"kg/m3", 1, 0}},
         "kg/m^3",
         false},
    };
    return table;
}

const QuantityInfo& info(StandQuantity quantity) {
    for (const QuantityInfo& q : quantities()) {
        if (q.quantity == quantity) {
            return q;
        }
    }
    return quantities().front();  // every quantity is in the table
}

// Changes ASCII letters only and ignores the locale, so the bytes of a UTF-8 letter such as η pass
// through unchanged and can still match the table.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lower case, '_', '-' and '.' as blanks, blanks collapsed and trimmed.
std::string name_key(std::string_view name) {
    std::string out;
    bool blank = false;
    for (const char c : name) {
        if (c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.') {
            // A separator is only remembered here and written when the next other character
            // arrives. That drops leading ones, joins runs and leaves trailing ones unwritten:
            // "_Air--Speed_" gives "air speed".
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        out += lower(c);
    }
    return out;
}

// Lower case without the marks that only separate or decorate: blanks, '·', '⋅', '*',
// '.', '-', '^', '°'; '³' read as 3 and '℃'/'℉' as c/f. "N·m", "N-m" and "Nm" all give
// "nm"; "kg/m³" and "kg/m^3" give "kg/m3".
std::string unit_key(std::string_view unit) {
    std::string out;
    for (std::size_t i = 0; i < unit.size(); ++i) {
        const std::string_view rest = unit.substr(i);
        if (rest.starts_with("\xC2\xB7") || rest.starts_with("\xC2\xB0")) {  // · °
            // The loop's own step passes one byte of a mark, so a two-byte mark needs one more
            // here and the three-byte marks below need two. Without it the leftover bytes would
            // end up in the key.
            ++i;
            continue;
        }
        if (rest.starts_with("\xC2\xB3")) {  // ³
            out += '3';
            ++i;
            continue;
        }
        if (rest.starts_with("\xE2\x8B\x85")) {  // ⋅
            i += 2;
            continue;
        }
        if (rest.starts_with("\xE2\x84\x83") || rest.starts_with("\xE2\x84\x89")) {  // ℃ ℉
            // The two signs differ only in their third byte. Thus "℃", "°C" and "C" all give "c".
            out += rest[2] == '\x83' ? 'c' : 'f';
            i += 2;
            continue;
        }
        const char c = unit[i];
        if (c == ' ' || c == '\t' || c == '*' || c == '.' || c == '-' || c == '^') {
            continue;
        }
        out += lower(c);
    }
    return out;
}

}  // namespace

std::string stand_header_name_key(std::string_view name) {
    return name_key(name);
}

// Only a bracket that ends the header holds a unit, and it is paired with the last opening one of
// its kind: "Thrust (left) (gf)" gives the name "Thrust (left)" and the unit "gf". A header
// without such a pair becomes the name whole, with has_unit left as StandHeader sets it.
StandHeader split_stand_header(std::string_view header) {
    const std::string_view text = trimmed(header);
    StandHeader out;
    if (!text.empty() && (text.back() == ')' || text.back() == ']')) {
        const char open = text.back() == ')' ? '(' : '[';
        const std::size_t at = text.rfind(open);
        if (at != std::string_view::npos) {
            out.name = std::string(trimmed(text.substr(0, at)));
            // The 2 takes off both brackets: in "RPM (rpm)" the opening one is at 4 of 9
            // characters, leaving 3. Empty brackets give an empty unit but still set has_unit.
            out.unit = std::string(trimmed(text.substr(at + 1, text.size() - at - 2)));
            out.has_unit = true;
            return out;
        }
    }
    out.name = std::string(text);
    return out;
}

// The whole key must match, so "thrust raw" is no thrust column. The position in the name list is
// returned with the quantity as its order of preference: "Motor Optical Speed" gives rotation with
// 0 and "RPM" rotation with 2. Reordering a list in the table therefore changes these numbers.
std::optional<StandColumnKind> stand_column_kind(const StandHeader& header) {
    const std::string key = name_key(header.name);
    for (const QuantityInfo& q : quantities()) {
        for (std::size_t k = 0; k < q.names.size(); ++k) {
            if (key == q.names[k]) {
                return StandColumnKind{q.quantity, static_cast<int>(k)};
            }
        }
    }
    return std::nullopt;
}

std::optional<StandUnit> stand_unit(StandQuantity quantity, const StandHeader& header) {
    const QuantityInfo& q = info(quantity);
    const std::string key = unit_key(header.unit);
    if (quantity == StandQuantity::Propeller) {
        return StandUnit{};  // labels carry their own inches
    }
    // An empty key means no unit or one made only of dropped marks, so "Efficiency (-)" is taken
    // as a fraction.
    if (key.empty()) {
        // "RPM" names its unit itself.
        if (quantity == StandQuantity::Rotation && name_key(header.name) == "rpm") {
            return StandUnit{};
        }
        if (q.unitless_allowed) {
            return StandUnit{};
        }
        // The name is known but its unit is not assumed: "Thrust" alone gives nothing, and the
        // caller has to deal with that.
        return std::nullopt;
    }
    // Only the quantity's own units are searched, so "Thrust (W)" finds nothing although W is a
    // power unit.
    for (const UnitName& unit : q.units) {
        if (key == unit.key) {
            return StandUnit{unit.factor, unit.offset};
        }
    }
    return std::nullopt;
}

bool stand_electrical_speed(const StandHeader& header) {
    const std::string key = name_key(header.name);
    // These are the last two rotation names in the table, written out again; a change to either
    // place must be made in both.
    return key == "motor electrical speed" || key == "electrical speed";
}

// Judges by the unit alone, whatever the name. None of these keys is in the table, so stand_unit
// gives nothing for an efficiency column in gf/W, and this test tells such a column from one with
// an unknown unit.
bool stand_specific_thrust(const StandHeader& header) {
    const std::string key = unit_key(header.unit);
    return key == "gf/w" || key == "kgf/w" || key == "g/w" || key == "n/w";
}

std::string stand_quantity_label(StandQuantity quantity) {
    return info(quantity).label;
}

// Shows the names as the folded keys the table holds, in order of preference; headers with other
// case or separators match them too.
std::string stand_accepted_names(StandQuantity quantity) {
    std::string out;
    for (const char* name : info(quantity).names) {
        out += out.empty() ? "" : ", ";
        out += '"';
        out += name;
        out += '"';
    }
    return out;
}

std::string stand_accepted_units(StandQuantity quantity) {
    return info(quantity).shown_units;
}

}  // namespace quorrin
