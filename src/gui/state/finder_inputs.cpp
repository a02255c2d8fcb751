/*
 * Turns the texts of the finder's fields into a ranking query with a list of problems, and words
 * an answer for display and speech. finder_query reads the fields through one Reader, which
 * records a problem and yields no value for a text it refuses, so one pass can report several
 * fields. Velocity sets the mode: 0 asks for hover, where mass and rotors apply, anything else for
 * the design order. In the other direction, finder_announcement sums up an answer in a line whose
 * symbols spoken_sentence can spell out.
 */
#include "gui/state/finder_inputs.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "core/atmosphere.h"
#include "core/design_number.h"
#include "core/errors.h"
#include "core/number_text.h"

namespace quorrin {

namespace {

// finder_field_info looks rows up by the numeric value of FinderField, so the rows must stay in
// the order of that enum. A field inserted in one place only would shift the labels after it.
const std::array<FinderFieldInfo, finder_field_count> infos{{
    {"Thrust", "N", false, "newtons"},
    {"Velocity", "m/s", false, "metres per second"},
    {"Density", "kg/m^3", false, "kilograms per cubic metre"},
    {"Altitude", "m", false, "metres"},
    {"Temperature", "°C", true, "degrees Celsius"},
    {"Diameter from", "in", true, "inches"},
    {"Diameter to", "in", true, "inches"},
    {"Pitch from", "in", true, "inches"},
    {"Pitch to", "in", true, "inches"},
    {"Name holds", "", true, ""},
    {"Motor Kv", "RPM/V", true, "RPM per volt"},
    {"Motor Rm", "Ω", true, "ohms"},
    {"Motor I0", "A", true, "amperes"},
    {"Motor Imax", "A", true, "amperes"},
    {"Battery cells", "", true, ""},
    {"Capacity", "mAh", true, "milliampere hours"},
    {"Cell resistance", "Ω", true, "ohms"},
    {"Controller efficiency", "", true, ""},
    {"Max extrapolation", "×", true, "times"},
    {"Max tip Mach", "", true, ""},
    {"Rotors", "", true, ""},
    {"Mass", "kg", true, "kilograms"},
}};

// No aircraft has anywhere near this many rotors.
constexpr double most_rotors = 1000;

// An empty text is blank too: find_first_not_of then finds nothing and returns npos.
bool blank(const std::u16string& text) {
    return text.find_first_not_of(u" \t") == std::u16string::npos;
}

// Reads fields, collecting the problems.
class Reader {
  public:
    // Both references are kept, not copied, so the texts and the problem list must outlive the
    // Reader.
    Reader(const FinderTexts& texts, std::vector<FieldProblem>& problems)
        : texts_(texts), problems_(problems) {}

    bool given(FinderField f) const { return !blank(texts_[f]); }

    // A number as the main window's fields take it (a leading minus where `signed_` is
    // set); none, with a problem, when it is not one.
    std::optional<double> number(FinderField f, bool signed_ = false) {
        std::u16string_view text = texts_[f];
        bool negative = false;
        // The typographic minus U+2212 counts like the hyphen. The sign is cut off before parsing
        // and put back on the result: "-5" is parsed as 5 and returned as -5.
        if (signed_ && !text.empty() && (text.front() == u'-' || text.front() == u'\u2212')) {
            negative = true;
            text.remove_prefix(1);
        }
        try {
            const double x = read_design_number(text);
            if (!std::isfinite(x)) {
                return refuse(f, "is too large");
            }
            return negative ? -x : x;
        } catch (const ValueError&) {
            // The parser's error covers both cases; a blank field is told that it is needed, any
            // other that it is not a number.
            return refuse(f, given(f) ? "is not a number" : "is needed");
        }
    }

    std::optional<double> positive(FinderField f) {
        const std::optional<double> x = number(f);
        // An empty x has already been reported by number(), so it passes through without a second
        // problem. Zero is refused here.
        if (x && !(*x > 0)) {
            return refuse(f, "must be above 0");
        }
        return x;
    }

    std::optional<double> optional_positive(FinderField f) {
        return given(f) ? positive(f) : std::nullopt;
    }

    // Returning nullopt lets a caller record the problem and give up its value in one statement.
    // The label starts the message, as in "Thrust is needed".
    std::nullopt_t refuse(FinderField f, const std::string& why) {
        problems_.push_back({f, std::string(finder_field_info(f).label) + " " + why});
        return std::nullopt;
    }

  private:
    const FinderTexts& texts_;
    std::vector<FieldProblem>& problems_;
};

std::string utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A surrogate pair is two units for one character: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600. The ++i consumes the second unit.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        // The lead byte tells the length, and each following byte carries six bits: the degree
        // sign U+00B0 becomes C2 B0.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Either end may be blank and then stays unset; with both blank there is no range at all. Equal
// ends are accepted. A reversed range is reported on the upper field but still returned, so a
// range in the query does not mean that it passed.
std::optional<InchRange> inch_range(Reader& read, FinderField from, FinderField to) {
    if (!read.given(from) && !read.given(to)) {
        return std::nullopt;
    }
    InchRange range;
    if (read.given(from)) {
        range.min = read.number(from);
    }
    if (read.given(to)) {
        range.max = read.number(to);
    }
    if (range.min && range.max && *range.min > *range.max) {
        read.refuse(to, "is below the lower end");
    }
    return range;
}

}  // namespace

const FinderFieldInfo& finder_field_info(FinderField field) {
    return infos.at(static_cast<std::size_t>(field));
}

FinderQuery finder_query(const FinderTexts& texts, std::size_t shown) {
    FinderQuery out;
    // The reader appends straight to out.problems, so the emptiness test before the design point
    // sees what was refused up to there.
    Reader read(texts, out.problems);
    selection::Query& q = out.query;
    q.order = selection::Order::design;
    q.shown = shown;
    // The window reads no row beyond those it shows; saving asks for the whole order.
    q.ordered = shown;
    q.plot = true;

    // Velocity 0 asks for the hover, where a mass may give the thrust, shared by rotors.
    const std::optional<double> velocity = read.number(FinderField::velocity);
    // A velocity that could not be read counts as not hovering: thrust is then required, and a
    // filled mass or rotors field is reported as well.
    const bool hover = velocity && *velocity == 0;
    std::optional<double> thrust;
    // Thrust becomes 0 even where the mass is refused; the recorded problem then keeps the design
    // point out.
    if (hover && read.given(FinderField::mass)) {
        q.lift.mass = read.positive(FinderField::mass);
        thrust = 0.0;  // the mass's weight is the thrust
        if (read.given(FinderField::thrust)) {
            read.refuse(FinderField::mass, "gives the thrust: leave Thrust empty");
        }
    } else {
        thrust = read.positive(FinderField::thrust);
    }
    if (hover) {
        q.order = selection::Order::hover;
        if (read.given(FinderField::rotors)) {
            const std::optional<double> rotors = read.positive(FinderField::rotors);
            // positive() has ruled out 0 and below, so a whole number here is at least 1, and the
            // upper bound keeps the cast in range. 2.5 differs from its truncation 2 and is
            // refused.
            if (rotors && (*rotors != std::trunc(*rotors) || *rotors > most_rotors)) {
                read.refuse(FinderField::rotors, "must be a whole number from 1 to 1000");
            } else if (rotors) {
                q.lift.rotors = static_cast<std::size_t>(*rotors);
            }
        }
    } else {
        for (const FinderField f : {FinderField::rotors, FinderField::mass}) {
            if (read.given(f)) {
                read.refuse(f, "applies at hover, velocity 0");
            }
        }
    }
    // Not a number until a field gives one.
    double density = std::numeric_limits<double>::quiet_NaN();
    // Density and altitude are alternatives. The fields of the way not chosen are not read, so
    // what they hold raises no problem.
    if (!texts.altitude) {
        density = read.positive(FinderField::density).value_or(density);
    } else if (const std::optional<double> altitude = read.number(FinderField::altitude)) {
        try {
            // A blank temperature means the standard atmosphere. A given one may lie below zero,
            // hence the signed read.
            if (!read.given(FinderField::temperature)) {
                density = isa_density(*altitude);
            } else if (const auto celsius = read.number(FinderField::temperature, true)) {
                density = density_at_temperature(*altitude, *celsius);
                // Written as a negation so that NaN, which fails every comparison, is refused too.
                if (!(density > 0) || !std::isfinite(density)) {
                    read.refuse(FinderField::temperature, "gives no air density above 0");
                }
            }
        } catch (const std::out_of_range& error) {
            // The exception type tells which field to blame: out_of_range the altitude,
            // invalid_argument the temperature.
            read.refuse(FinderField::altitude,
                        std::string("is outside the atmosphere: ") + error.what());
        } catch (const std::invalid_argument& error) {
            read.refuse(FinderField::temperature, std::string("is not possible: ") + error.what());
        }
    }
    // Only problems found so far hold the point back. The fields below are read afterwards, so a
    // query with a point can still come with problems.
    if (thrust && velocity && out.problems.empty()) {
        q.points.push_back(DesignPoint{*thrust, *velocity, density});
    }

    if (auto range = inch_range(read, FinderField::diameter_min, FinderField::diameter_max)) {
        q.filter.diameter = range;
    }
    if (auto range = inch_range(read, FinderField::pitch_min, FinderField::pitch_max)) {
        q.filter.pitch = range;
    }
    q.filter.name = utf8(texts[FinderField::name]);

    // A motor list takes precedence: the typed motor fields are then not read at all.
    if (!texts.motor_list.empty()) {
        q.drive.motors = texts.motor_list;
        q.drive.motor_list = true;
    } else if (read.given(FinderField::kv) || read.given(FinderField::rm) ||
               read.given(FinderField::i0) || read.given(FinderField::imax)) {
        Motor motor;
        // Once one of the four motor fields is filled, Kv, Rm and I0 are all required, and each
        // one left blank is reported. Imax stays optional.
        const auto kv = read.number(FinderField::kv);
        const auto rm = read.number(FinderField::rm);
        const auto i0 = read.number(FinderField::i0);
        std::optional<double> imax;
        if (read.given(FinderField::imax)) {
            imax = read.number(FinderField::imax);
        }
        if (kv && rm && i0) {
            motor = Motor{"", *kv, *rm, *i0, imax};
            // An empty text from motor_problem means no objection. An objection is shown on the Kv
            // field, whichever value caused it.
            if (const std::string problem = motor_problem(motor); !problem.empty()) {
                read.refuse(FinderField::kv, "gives no motor: " + problem);
            } else {
                q.drive.motors.push_back(motor);
            }
        }
    }
    // The battery and the controller, as rank's --battery, --cell-resistance, --capacity
    // and --esc-efficiency.
    const bool with_motor = !q.drive.motors.empty();
    Controller controller;
    if (read.given(FinderField::esc_efficiency)) {
        const std::optional<double> e = read.positive(FinderField::esc_efficiency);
        // Zero is already refused by positive(), so the accepted range is above 0 up to and
        // including 1.
        if (e && *e > 1) {
            read.refuse(FinderField::esc_efficiency, "must be a fraction from 0 to 1");
        } else if (e) {
            controller.efficiency = *e;
        }
    }
    const std::optional<double> capacity = read.optional_positive(FinderField::capacity);
    std::optional<Battery> battery;
    if (read.given(FinderField::cells)) {
        const std::optional<double> cells = read.positive(FinderField::cells);
        if (cells && (*cells != std::trunc(*cells) || *cells > 100)) {
            read.refuse(FinderField::cells, "must be a whole number from 1 to 100");
        } else if (cells) {
            battery = Battery{};
            battery->cells = static_cast<std::size_t>(*cells);
        }
    }
    if (read.given(FinderField::cell_resistance)) {
        const std::optional<double> r = read.number(FinderField::cell_resistance);
        // This asks whether the cells field was filled, not whether a battery came of it: a
        // refused cell count has its own problem and brings no second one here.
        if (!read.given(FinderField::cells)) {
            read.refuse(FinderField::cell_resistance, "needs battery cells");
        } else if (r && battery) {
            battery->cell_resistance = *r;
        }
    }
    if (capacity && !read.given(FinderField::cells)) {
        read.refuse(FinderField::capacity, "needs battery cells");
    }
    for (const FinderField f : {FinderField::cells, FinderField::capacity,
                                FinderField::cell_resistance, FinderField::esc_efficiency}) {
        // with_motor is also false when the typed motor was refused, so these fields then add
        // their own problem to the motor's.
        if (read.given(f) && !with_motor) {
            read.refuse(f, "needs a motor");
        }
    }
    if (battery) {
        // No field sets the usable value, so the default of a fresh Supply is passed on.
        q.drive.supply = battery_supply(*battery, capacity, Supply{}.usable, controller);
    } else {
        // Without a battery the controller's efficiency must still reach the drive.
        q.drive.supply.controller = controller;
    }
    if (const auto limit = read.optional_positive(FinderField::max_extrapolation)) {
        q.limits.max_extrapolation = *limit;
    }
    if (const auto limit = read.optional_positive(FinderField::max_tip_mach)) {
        q.limits.max_tip_mach = *limit;
    }
    return out;
}

// Rewrites the signs of an announcement as words: "2 propellers; best A, 61.2 %, 5,400 RPM"
// becomes "2 propellers. Best A, 61.2 percent, 5,400 RPM." Each branch moves i to the last
// character it used, and the loop steps past it.
std::string spoken_sentence(const std::string& sentence) {
    std::string out;
    for (std::size_t i = 0; i < sentence.size(); ++i) {
        // A "; " at the very end has no letter after it to capitalise and is copied as it stands.
        if (sentence.compare(i, 2, "; ") == 0 && i + 2 < sentence.size()) {
            // A new sentence, its first letter a capital.
            out += ". ";
            i += 2;
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[i])));
        } else if (sentence.compare(i, 2, " %") == 0) {
            out += " percent";
            ++i;
        } else if (sentence.compare(i, 3, " W,") == 0) {
            out += " watts,";
            i += 2;
        } else {
            out += sentence[i];
        }
    }
    return out + ".";
}

std::string grouped_whole(double x) {
    if (!std::isfinite(x)) {
        return double_text(x);
    }
    const std::string digits = whole_text(std::round(std::abs(x)));
    // The sign depends on the rounded value, so -0.4 gets no minus.
    std::string out = x < 0 && std::round(std::abs(x)) != 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one
        // before the 2 and one before the 5, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

// The separators "; ", " %" and " W," are the ones spoken_sentence looks for, so a change of
// wording here needs the same change there.
std::string finder_announcement(const selection::Answer& answer) {
    const std::size_t rows = answer.size();
    std::string text = grouped_whole(static_cast<double>(rows)) +
                       (answer.with_motors() ? (rows == 1 ? " combination" : " combinations")
                                             : (rows == 1 ? " propeller" : " propellers"));
    if (rows == 0) {
        return text;
    }
    const selection::RowIndex best = answer.row(0);
    const DesignResult& r = answer.design(best.propeller, 0);
    // Only the first row is tested, which relies on the order putting propellers that give the
    // design point ahead of those that do not.
    if (r.status == DesignStatus::none) {
        return text + "; none gives the design point";
    }
    text += "; best " + answer.catalogue().names[best.propeller];
    double efficiency = r.efficiency;
    // At hover the power the order goes by: the shaft's, or with motors the supply's.
    double power = r.power;
    if (answer.with_motors()) {
        const Motor& motor = *answer.motor(0);
        if (!motor.name.empty()) {
            text += " with " + motor.name;
        }
        const Drive drive = answer.drive(0);
        efficiency = drive.system_efficiency;
        power = drive.battery_power;
    }
    const std::string rpm = grouped_whole(r.rpm) + " RPM";
    if (answer.order() == selection::Order::hover) {
        // Power is rounded to tenths: 123.46 becomes 1235 / 10 = 123.5.
        return text + ", " + double_text(std::round(power * 10) / 10) + " W, " + rpm;
    }
    // A fraction becomes a percentage with one decimal: 0.6123 gives 612 / 10 = 61.2.
    const double tenths = std::round(efficiency * 1000) / 10;
    return text + ", " + double_text(tenths) + " %, " + rpm;
}

}  // namespace quorrin
