// quorrin-catalogue rank: the options made into one query to the catalogue, its answer
// written as a table, csv or JSON, optionally with a plot of the best candidates.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/options.h"
#include "cli/rank_format.h"
#include "cli/rank_plot.h"
#include "core/atmosphere.h"
#include "core/catalogue/importers/motor_list.h"
#include "core/number_text.h"
#include "core/performance/mission.h"
#include "core/selection/answer.h"
#include "core/selection/answer_table.h"

namespace quorrin::cli {

namespace {

// No aircraft has anywhere near this many rotors.
constexpr std::size_t most_rotors = 1000;

// Each field keeps its option's text as typed, so that numbers are read later by positive(),
// finite() and the like, which name the option in the error. A field with an initial value here
// holds that default when its option is left out. For many of the others run_rank and its helpers
// ask command.count() whether the option was given, since an empty text may have been typed too.
struct RankOptions {
    std::string book;
    std::string thrust;
    std::string velocity;
    std::vector<std::string> points;
    std::string density;
    std::string altitude;
    std::string temperature;
    std::string top;
    std::string within;
    std::string format = "table";
    std::string score = "min";
    std::string plot;
    std::string size = "1200x900";
    std::string by = "closest";
    std::string diameter;
    std::string pitch;
    std::string name;
    std::string max_rpm;
    std::string max_extrapolation;
    std::string max_tip_mach;
    std::string motor;
    std::string motors;
    std::string voltage;
    std::string battery;
    std::string capacity;
    std::string usable;
    std::string esc_efficiency;
    std::string esc_resistance;
    std::string cell_voltage;
    std::string cell_resistance;
    std::string battery_resistance;
    std::string battery_max_current;
    std::string c_rating;
    std::string rotors;
    std::string mass;
    std::string mission;
};

// An airspeed: a positive number, or 0 for hover.
double airspeed(const std::string& option, const std::string& text) {
    // Zero has to pass, because run_rank takes an airspeed of exactly 0 as the sign of a hover
    // ranking; that is why positive() does not serve here.
    const double value = finite(option, text);
    if (!(value >= 0)) {
        throw BadInput(option, "\"" + text + "\" is not a positive number or 0");
    }
    return value;
}

// MIN:MAX in inches, either side empty for an open end.
InchRange inch_range(const std::string& option, const std::string& text) {
    // The separator must be there even for an open end: "8:10" gives two parts, ":10" gives "" and
    // "10" and so has no minimum, while "8" alone gives one part and is refused. A lone ":" gives
    // two empty parts and a range open at both ends.
    const std::vector<std::string> parts = split(text, ':');
    if (parts.size() != 2) {
        throw BadInput(option, "\"" + text + "\" is not MIN:MAX (either may be left out)");
    }
    InchRange range;
    if (!parts[0].empty()) {
        // The side is added to the option's name, so that an error reads "--diameter minimum: ..."
        // and shows which of the two numbers was wrong.
        range.min = finite(option + " minimum", parts[0]);
    }
    if (!parts[1].empty()) {
        range.max = finite(option + " maximum", parts[1]);
    }
    // The ends can be compared only when both were given. Equal ends are allowed: "9:9" asks for
    // exactly 9 inches.
    if (range.min && range.max && *range.min > *range.max) {
        throw BadInput(option, "the minimum " + parts[0] + " is above the maximum " + parts[1]);
    }
    return range;
}

// Builds the filter on the propellers from --diameter, --pitch and --name. A range that was not
// asked for keeps the state PropellerFilter starts with, and run_rank asks filter.empty()
// afterwards to decide whether the heading mentions filters at all.
PropellerFilter propeller_filter(const RankOptions& o, const CLI::App& command) {
    PropellerFilter filter;
    if (command.count("--diameter") > 0) {
        filter.diameter = inch_range("--diameter", o.diameter);
    }
    if (command.count("--pitch") > 0) {
        filter.pitch = inch_range("--pitch", o.pitch);
    }
    filter.name = o.name;
    return filter;
}

// KV,RM,I0[,IMAX]
Motor motor_option(const std::string& text) {
    // Three figures are required and the current limit is optional: "920,0.1,0.5" gives three
    // parts and leaves max_current as Motor sets it, while "920,0.1,0.5,20" gives four and sets it
    // to 20.
    const std::vector<std::string> parts = split(text, ',');
    if (parts.size() < 3 || parts.size() > 4) {
        throw BadInput("--motor", "\"" + text + "\" is not KV,RM,I0[,IMAX]");
    }
    Motor motor;
    motor.kv = finite("--motor Kv", parts[0]);
    motor.rm = finite("--motor Rm", parts[1]);
    motor.i0 = finite("--motor I0", parts[2]);
    if (parts.size() == 4) {
        motor.max_current = finite("--motor IMAX", parts[3]);
    }
    // finite() only makes sure that each figure is a number; whether the figures make a usable
    // motor is left to motor_problem, whose answer is empty when it finds nothing to object to.
    if (const std::string problem = motor_problem(motor); !problem.empty()) {
        throw BadInput("--motor", problem);
    }
    return motor;
}

// A number of 0 or more.
double non_negative(const char* option, const std::string& text) {
    // Zero is accepted, unlike in positive(): a resistance of 0 ohm is a valid figure for a
    // controller, a cell or a pack.
    const double x = finite(option, text);
    if (x < 0) {
        throw BadInput(option, "\"" + text + "\" is not a number of 0 or more");
    }
    return x;
}

// A fraction above 0 and at most 1.
double fraction(const char* option, const std::string& text) {
    // positive() has already refused 0 and below, so only the upper end is left to test. Exactly 1
    // passes, which means no loss for an efficiency and the whole capacity for --usable.
    const double x = positive(option, text);
    if (x > 1) {
        throw BadInput(option, "\"" + text + "\" is not a fraction from 0 to 1");
    }
    return x;
}

// The supply of --voltage (an ideal source) or --battery (cells that sag under load) with
// its figures, the controller between it and the motor, and the capacity, with a note of
// where the voltage came from.
Supply supply_options(const RankOptions& o, const CLI::App& command, std::string& origin) {
    // Asks whether the option was typed, so that a figure left out keeps the default of
    // Controller, Battery or Supply instead of being read from an empty text.
    const auto given = [&](const char* option) { return command.count(option) > 0; };
    Controller controller;
    if (given("--esc-efficiency")) {
        controller.efficiency = fraction("--esc-efficiency", o.esc_efficiency);
    }
    if (given("--esc-resistance")) {
        controller.resistance = non_negative("--esc-resistance", o.esc_resistance);
    }
    std::optional<double> capacity;
    if (given("--capacity")) {
        capacity = positive("--capacity", o.capacity);
    }
    // The default comes from a fresh Supply, so that the fraction is kept in one place. It is
    // needed as a plain value here because battery_supply takes it as an argument.
    const double usable = given("--usable") ? fraction("--usable", o.usable) : Supply{}.usable;
    Supply supply;
    // The battery's figures are read only in this branch. The rules in rank_rules refuse
    // --cell-voltage, --cell-resistance, --battery-resistance and --c-rating without --battery, so
    // none of them can be typed and then silently ignored.
    if (given("--battery")) {
        constexpr std::size_t most_cells = 100;
        Battery battery;
        battery.cells = positive_whole("--battery", o.battery, most_cells);
        if (given("--cell-voltage")) {
            battery.cell_voltage = positive("--cell-voltage", o.cell_voltage);
        }
        if (given("--cell-resistance")) {
            battery.cell_resistance = non_negative("--cell-resistance", o.cell_resistance);
        }
        if (given("--battery-resistance")) {
            battery.pack_resistance = non_negative("--battery-resistance", o.battery_resistance);
        }
        if (given("--battery-max-current")) {
            battery.max_current = positive("--battery-max-current", o.battery_max_current);
        }
        if (given("--c-rating")) {
            battery.c_rating = positive("--c-rating", o.c_rating);
        }
        supply = battery_supply(battery, capacity, usable, controller);
        // Makes the note for the heading, such as "4 cells of 3.7 V, 0.02 ohm" for a supply
        // resistance of 0.02. Rounding to six significant digits keeps the tail of binary
        // arithmetic out of the text, where 0.020000000000000004 would otherwise show in full.
        origin = std::to_string(battery.cells) + (battery.cells == 1 ? " cell" : " cells") +
                 " of " + double_text(battery.cell_voltage) + " V, " +
                 double_text(round_to_significant(supply.resistance, 6)) + " ohm";
        return supply;
    }
    // Reached only without --battery. The two options clash in rank_rules, so returning early from
    // the battery branch never drops a --voltage. With neither given, the supply keeps its default
    // voltage and the origin stays as the caller passed it.
    if (given("--voltage")) {
        supply.voltage = positive("--voltage", o.voltage);
        origin = "an ideal source";
    }
    // The same option sets a different field in each branch: with a battery it goes into the
    // Battery that battery_supply works from, here straight into the supply. run_rank has already
    // refused it when there is no source.
    if (given("--battery-max-current")) {
        supply.max_current = positive("--battery-max-current", o.battery_max_current);
    }
    supply.capacity_mah = capacity;
    supply.usable = usable;
    supply.controller = controller;
    return supply;
}

// The density of --density or --altitude [--temperature], with a note of where it came
// from; none when neither is given.
std::optional<double> common_density(const RankOptions& o, const CLI::App& command,
                                     std::string& origin) {
    if (command.count("--density") > 0) {
        return positive("--density", o.density);
    }
    // No common density is not yet an error: design points and mission phases may carry their own,
    // and the code that goes through them complains about the first one that has none.
    if (command.count("--altitude") == 0) {
        return std::nullopt;
    }
    const double altitude = finite("--altitude", o.altitude);
    double density = 0;
    // The type of the exception tells which option is to blame: std::out_of_range is reported
    // against --altitude and std::invalid_argument against --temperature.
    try {
        if (command.count("--temperature") > 0) {
            const double celsius = finite("--temperature", o.temperature);
            // The origin is written before the density is computed, because the check after the
            // try block quotes it in its message. The caller also keeps it for the heading.
            origin = "standard pressure at " + double_text(altitude) + " m, " +
                     double_text(celsius) + " C";
            density = density_at_temperature(altitude, celsius);
        } else {
            origin = "standard atmosphere at " + double_text(altitude) + " m";
            density = isa_density(altitude);
        }
    } catch (const std::out_of_range& error) {
        throw BadInput("--altitude", error.what());
    } catch (const std::invalid_argument& error) {
        throw BadInput("--temperature", error.what());
    }
    // A temperature far above any air's gives a density too small to be a number above 0.
    if (!(density > 0) || !std::isfinite(density)) {
        // The test is written as !(density > 0) so that a NaN, for which every comparison is
        // false, ends up here as well as 0; isfinite catches infinity.
        throw BadInput("--temperature", "the air density at " + origin + " is " +
                                            double_text(density) + ", not a positive number");
    }
    return density;
}

// The limits of the design order: --max-extrapolation and --max-tip-mach, and the speed of
// sound of the air of --altitude [--temperature] (the standard atmosphere's temperature at
// the altitude without --temperature), 340.3 m/s without either.
DesignLimits design_limits(const RankOptions& o, const CLI::App& command) {
    // Starts from the defaults of DesignLimits and replaces only what the options give. run_rank
    // calls this after common_density, which has by then read the same --altitude and
    // --temperature for the density.
    DesignLimits limits;
    if (command.count("--max-extrapolation") > 0) {
        limits.max_extrapolation = positive("--max-extrapolation", o.max_extrapolation);
        // The limit is a factor on the measured speeds. With 1.5 and speeds measured from 3000 to
        // 6000 RPM, operating points from 2000 to 9000 RPM count. At 1 nothing beyond the measured
        // range counts, and a factor below 1 would cut into the range itself.
        if (limits.max_extrapolation < 1) {
            throw BadInput("--max-extrapolation",
                           o.max_extrapolation + " is below 1, which the measured speeds give");
        }
    }
    if (command.count("--max-tip-mach") > 0) {
        limits.max_tip_mach = positive("--max-tip-mach", o.max_tip_mach);
    }
    if (command.count("--altitude") > 0) {
        const double altitude = finite("--altitude", o.altitude);
        try {
            // speed_of_sound wants an absolute temperature, so the typed Celsius value is shifted
            // by zero_celsius; isa_temperature's result is passed on as it is.
            const double kelvin = command.count("--temperature") > 0
                                      ? finite("--temperature", o.temperature) + zero_celsius
                                      : isa_temperature(altitude);
            limits.speed_of_sound = speed_of_sound(kelvin);
        } catch (const std::out_of_range& error) {
            throw BadInput("--altitude", error.what());
        } catch (const std::invalid_argument& error) {
            throw BadInput("--temperature", error.what());
        }
    }
    return limits;
}

// Makes the list of design points, either one from --velocity with --thrust or --mass, or one for
// each --point in the order typed, and then fills in the common density where a point has none. On
// return each point has a density other than 0. Not called for a mission, whose phases take the
// place of the points.
std::vector<DesignPoint> design_points(const RankOptions& o, const CLI::App& command,
                                       std::optional<double> density) {
    std::vector<DesignPoint> points;
    if (o.points.empty()) {
        if (command.count("--velocity") == 0 ||
            (command.count("--thrust") == 0 && command.count("--mass") == 0)) {
            throw CLI::RequiredError("--thrust and --velocity, or --point");
        }
        // With --mass the lifted weight gives the thrust.
        const double thrust = command.count("--mass") > 0 ? 0 : positive("--thrust", o.thrust);
        // The last figure, 0, marks the density as still missing; the loop at the end replaces it
        // or throws.
        points.push_back({thrust, airspeed("--velocity", o.velocity), 0});
    }
    for (const std::string& text : o.points) {
        const std::vector<std::string> parts = split(text, ',');
        if (parts.size() < 2 || parts.size() > 3) {
            throw BadInput("--point", "\"" + text + "\" is not THRUST,VELOCITY[,DENSITY]");
        }
        // The labels name the part as well as the option, so a bad second number in "2,x" is
        // reported under "--point velocity". The density starts as 0, the mark for missing.
        DesignPoint point{positive("--point thrust", parts[0]),
                          airspeed("--point velocity", parts[1]), 0};
        if (parts.size() == 3) {
            point.density = positive("--point density", parts[2]);
        }
        points.push_back(point);
    }
    // Zero can serve as the mark because positive() refuses a typed density of 0. With --density
    // 1.2, the points "2,15" and "3,20,1.1" end up with 1.2 and 1.1: a point's own density wins
    // over the common one.
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (points[k].density != 0) {
            continue;
        }
        if (!density) {
            // With --point, say which one lacks a density of its own: with several, the
            // others may well give theirs.
            if (o.points.empty()) {
                // Given a single text, CLI::RequiredError adds " is required" to it. The throw
                // further down passes an exit code too, which makes CLI11 take its message as it
                // stands.
                throw CLI::RequiredError("--density or --altitude");
            }
            // o.points[k] is the text of points[k]: when --point is used, the list holds one entry
            // for each text, in the same order, and nothing else.
            throw CLI::RequiredError("--density or --altitude is required: --point " + o.points[k] +
                                         " gives no density of its own",
                                     CLI::ExitCodes::RequiredError);
        }
        points[k].density = *density;
    }
    return points;
}

// Reads --within as the airspeed half first and the thrust half second: "5,1" allows 5 m/s and 1
// N. Without the option the defaults of MatchWindow apply. Both numbers must be above 0, so the
// window cannot shrink to a single point.
MatchWindow match_window(const RankOptions& o) {
    if (o.within.empty()) {
        return MatchWindow{};
    }
    const std::vector<std::string> parts = split(o.within, ',');
    if (parts.size() != 2) {
        throw BadInput("--within", "\"" + o.within + "\" is not DV,DT");
    }
    return MatchWindow{positive("--within airspeed", parts[0]),
                       positive("--within thrust", parts[1])};
}

// Cuts at a small "x" only: "1200x900" gives 1200 and 900, while "1200X900" stays in one piece and
// is refused. Both sides must be whole numbers from 1 to max_plot_side.
PlotSize plot_size(const std::string& text) {
    const std::vector<std::string> parts = split(text, 'x');
    if (parts.size() != 2) {
        throw BadInput("--size", "\"" + text + "\" is not WIDTHxHEIGHT");
    }
    return PlotSize{positive_whole("--size width", parts[0], max_plot_side),
                    positive_whole("--size height", parts[1], max_plot_side)};
}

// Which options go together.
const OptionRules& rank_rules() {
    // The first list holds pairs that exclude each other, the second pairs where the first option
    // needs the other. An option with two needs, such as --c-rating, has two entries. A need that
    // either of two options can meet does not fit this form, so run_rank checks those itself, for
    // instance --velocity with --thrust or --mass. The object is static because callers get a
    // reference to it.
    static const OptionRules rules{{{"--mission", "--point"},
                                    {"--mission", "--thrust"},
                                    {"--mission", "--velocity"},
                                    {"--point", "--thrust"},
                                    {"--point", "--velocity"},
                                    {"--density", "--altitude"},
                                    {"--motor", "--motors"},
                                    {"--voltage", "--battery"},
                                    {"--cell-resistance", "--battery-resistance"},
                                    {"--mass", "--thrust"},
                                    {"--mass", "--point"}},
                                   {{"--thrust", "--velocity"},
                                    {"--mass", "--velocity"},
                                    {"--temperature", "--altitude"},
                                    {"--usable", "--capacity"},
                                    {"--cell-voltage", "--battery"},
                                    {"--cell-resistance", "--battery"},
                                    {"--battery-resistance", "--battery"},
                                    {"--c-rating", "--battery"},
                                    {"--c-rating", "--capacity"},
                                    {"--size", "--plot"}}};
    return rules;
}

// Carries out the command in a fixed order: rules between options, values, the query, the motor
// list and mission files, then the catalogue, the answer, the plot and the printed ranking. Errors
// are thrown, not printed, so a refused option leaves standard output empty. A new option belongs
// before the catalogue is loaded, with its check against the options it cannot go with.
void run_rank(const RankOptions& o, const CLI::App& command) {
    // Every option is checked before the catalogue is read.
    if (command.count("--mission") > 0 && command.count("--mass") > 0) {
        throw CLI::ValidationError("--mass",
                                   "does not apply to --mission: each phase gives "
                                   "its thrust");
    }
    // The check of --mission with --mass has to come first. The rules would answer that pair with
    // "--mass requires --velocity", and adding --velocity would then clash with --mission.
    check_option_rules(command, rank_rules());
    // --velocity goes with --thrust, or at hover with the --mass lifted.
    if (command.count("--velocity") > 0 && command.count("--thrust") == 0 &&
        command.count("--mass") == 0) {
        throw CLI::ValidationError("--velocity requires --thrust");
    }
    std::string origin;
    const std::optional<double> density = common_density(o, command, origin);
    const bool mission = command.count("--mission") > 0;
    // A mission leaves this list empty, so the tests on points further down, for hover and for
    // more than one point, do not touch it.
    const std::vector<DesignPoint> points =
        mission ? std::vector<DesignPoint>{} : design_points(o, command, density);
    const MatchWindow window = match_window(o);
    // Zero stands for "not given", which is free to use because positive_whole refuses a typed 0.
    // The number of rows is settled later, when the query is complete.
    const std::size_t top = o.top.empty() ? 0 : positive_whole("--top", o.top, no_limit);
    std::optional<PlotRequest> plot;
    if (command.count("--plot") > 0) {
        file_name("--plot", o.plot, "a .png or .pdf file");
    }
    if (command.count("--motors") > 0) {
        file_name("--motors", o.motors, "a motor list (a CSV file)");
    }
    // file_name has already refused an empty --plot, so text here means the option was given. Kind
    // and size are settled now, so that a request which cannot be met ends the command before the
    // ranking is computed.
    if (!o.plot.empty()) {
        try {
            plot = PlotRequest{o.plot, plot_kind(o.plot), plot_size(o.size)};
        } catch (const std::invalid_argument& error) {
            throw BadInput("--plot", error.what());
        }
    }

    selection::Query query;
    query.points = points;
    query.window = window;
    query.filter = propeller_filter(o, command);
    query.max_rpm_name = "--max-rpm";
    // Infinity stands for no limit: no finite speed lies above it, so the limit needs no separate
    // flag.
    query.max_rpm = command.count("--max-rpm") > 0 ? positive("--max-rpm", o.max_rpm)
                                                   : std::numeric_limits<double>::infinity();
    query.limits = design_limits(o, command);
    // Only "min" and "mean" can arrive here, because the option is checked with IsMember during
    // parsing; the same holds for --by and its two values.
    query.score = o.score == "mean" ? Score::mean : Score::min;
    query.order = o.by == "design" ? selection::Order::design : selection::Order::closest;
    // At airspeed 0 the question is the hover: every point there, or none.
    const std::size_t hovering = static_cast<std::size_t>(std::count_if(
        points.begin(), points.end(), [](const DesignPoint& p) { return p.velocity == 0; }));
    // Points at 0, 0 and 12 m/s give hovering = 2 out of 3 and are refused; 3 out of 3 is a hover
    // ranking and 0 out of 3 is forward flight.
    if (hovering > 0 && hovering < points.size()) {
        throw CLI::ValidationError("--point",
                                   "hover (airspeed 0) and forward flight in one ranking");
    }
    if (hovering > 0) {
        // Hover replaces the order taken from --by, so the default "closest" does not stand in the
        // way of --velocity 0.
        query.order = selection::Order::hover;
        if (command.count("--within") > 0) {
            throw CLI::ValidationError("--within", "applies to --by closest only");
        }
        if (command.count("--rotors") > 0) {
            query.lift.rotors = positive_whole("--rotors", o.rotors, most_rotors);
        }
        // design_points left the thrust at 0 when --mass was given; the mass travels in query.lift
        // instead.
        if (command.count("--mass") > 0) {
            query.lift.mass = positive("--mass", o.mass);
        }
    } else if (mission) {
        // Each phase gives the aircraft's thrust, shared by the rotors.
        if (command.count("--rotors") > 0) {
            query.lift.rotors = positive_whole("--rotors", o.rotors, most_rotors);
        }
    } else {
        // In forward flight the weight does not give the thrust. Refusing --mass here also keeps
        // the placeholder thrust of 0 made by design_points from going into a ranking: "--mass 2
        // --velocity 12" stops at this point.
        for (const char* option : {"--rotors", "--mass"}) {
            if (command.count(option) > 0) {
                throw CLI::ValidationError(option, "applies at hover (--velocity 0)");
            }
        }
    }
    const bool with_motors = command.count("--motor") > 0 || command.count("--motors") > 0;
    // These options describe the electric drive and would have no effect without a motor. The
    // remaining ones, such as --usable and --cell-voltage, are covered indirectly: rank_rules
    // makes them need --capacity or --battery, which are listed here.
    for (const char* option : {"--voltage", "--battery", "--capacity", "--esc-efficiency",
                               "--esc-resistance", "--battery-max-current"}) {
        if (command.count(option) > 0 && !with_motors) {
            throw CLI::ValidationError(option, "needs --motor or --motors");
        }
    }
    // The endurance and the source's current limit are the source's: without one neither
    // has a battery current to go by.
    for (const char* option : {"--capacity", "--battery-max-current"}) {
        if (command.count(option) > 0 && command.count("--battery") == 0 &&
            command.count("--voltage") == 0) {
            throw CLI::ValidationError(option, "needs --battery or --voltage");
        }
    }
    // The count matters: o.by is "closest" by default, and a motor then simply implies the design
    // condition. Only a --by closest that was really typed contradicts the motor.
    if (with_motors && command.count("--by") > 0 && o.by != "design") {
        throw CLI::ValidationError("--motor", "ranks at the design condition: --by design");
    }
    for (const char* option : {"--max-extrapolation", "--max-tip-mach"}) {
        if (command.count(option) > 0 && o.by != "design" && !with_motors &&
            query.order != selection::Order::hover) {
            throw CLI::ValidationError(option, "applies to --by design and hover only");
        }
    }
    // Collects what the table and JSON writers need beside the answer itself: the common density
    // and the notes on where density, supply, motors and mission came from.
    RankHeading heading;
    heading.density = density;
    heading.density_origin = origin;
    heading.filtered = !query.filter.empty();
    // The files the ranking is made from, passed to write_rank_plot along with the request. The
    // motor list and the mission are added as they are read, and the catalogue is put in front of
    // them later.
    std::vector<std::filesystem::path> inputs;
    if (o.by == "design" || with_motors || mission) {
        if (command.count("--within") > 0) {
            throw CLI::ValidationError("--within", "applies to --by closest only");
        }
        if (with_motors && points.size() > 1) {
            throw CLI::ValidationError("--motor", "takes one design point");
        }
        if (with_motors) {
            // Passes heading.supply_origin by reference, so the note on the supply is filled in as
            // a side effect of reading the options.
            query.drive.supply = supply_options(o, command, heading.supply_origin);
            if (command.count("--motor") > 0) {
                query.drive.motors.push_back(motor_option(o.motor));
            } else {
                // --motor and --motors clash in rank_rules, so here only --motors can have been
                // given. The flag motor_list records that the motors came from a list, which their
                // number alone would not show for a list of one.
                query.drive.motors = read_motor_list(o.motors);
                query.drive.motor_list = true;
                heading.motor_source = o.motors;
                inputs.emplace_back(o.motors);
            }
        }
    }

    // These checks wait until here because they concern only a mission. --score compares several
    // design points and has no meaning for a flight, which is ranked by its total energy.
    if (mission) {
        for (const char* option : {"--within", "--score"}) {
            if (command.count(option) > 0) {
                throw CLI::ValidationError(option, "does not apply to --mission");
            }
        }
        if (command.count("--by") > 0 && o.by != "design") {
            throw CLI::ValidationError("--mission", "ranks at the design condition: --by design");
        }
        file_name("--mission", o.mission, "a mission's CSV file");
        query.mission = read_mission(o.mission);
        inputs.emplace_back(o.mission);
        heading.mission_source = o.mission;
        // Each phase must end up with a density, its own or the common one. The first phase
        // without either is named, so the user knows which row of the file to complete.
        for (const MissionPhase& phase : query.mission->phases) {
            if (!phase.density && !density) {
                throw CLI::RequiredError("--density or --altitude (phase \"" + phase.name +
                                         "\" has no density of its own)");
            }
        }
        // The 0 is used only when there is no common density, and then the loop above has made
        // sure that every phase has its own.
        query.mission_density = density.value_or(0);
    }

    // The count tells a BOOK that was typed from one left out, for which the installed catalogue
    // is used.
    const std::filesystem::path book = catalogue_or_installed(o.book, command.count("BOOK") > 0);
    inputs.insert(inputs.begin(), book);
    const selection::Catalogue catalogue = selection::load_catalogue(book.string());
    // An explicit --top wins. Otherwise a terminal gets 10 rows, while a pipe or a file gets the
    // whole ranking, so that a script does not lose rows without notice.
    query.shown = top > 0 ? top : (stdout_is_terminal() ? 10 : no_limit);
    query.plot = plot.has_value();
    const selection::Answer answer = selection::answer(catalogue, query);
    const selection::AnswerTable table(answer);

    // The plot first: when it cannot be written, nothing is printed.
    if (plot) {
        write_rank_plot(*plot, answer, inputs);
    }
    // IsMember has limited the format to three values during parsing, so the last branch can only
    // mean "table". The csv writer gets no heading: its output consists of what is in the table.
    if (o.format == "csv") {
        write_rank_csv(std::cout, table, query.shown);
    } else if (o.format == "json") {
        write_rank_json(std::cout, table, heading, query.shown);
    } else {
        write_rank_table(std::cout, table, heading, query.shown);
    }
    // Output may sit in the stream's buffer until it is flushed, so a full disk or a closed pipe
    // can show only now. Testing the stream before the flush could report success for a ranking
    // that was cut short.
    std::cout.flush();
    if (!std::cout) {
        throw std::runtime_error("the ranking could not be written to standard output");
    }
}

}  // namespace

// Registers the subcommand, its options and its callback. Nothing is computed here: CLI11 fills
// the fields of RankOptions while parsing, and run_rank reads them afterwards. A new option needs
// a field, an entry here and its handling in run_rank or a helper.
void add_rank_command(CLI::App& tool) {
    CLI::App* command = tool.add_subcommand(
        "rank",
        "Ranks every propeller of a catalogue at a design point. By default (--by closest) by "
        "the window's closest-point calculation: first those whose closest point lies within "
        "the window round the design point, by efficiency; then the rest by distance; then "
        "those without a usable point. With --by design by the operating point at exactly the "
        "design thrust and airspeed: measured, then extrapolated, by efficiency; with --motor "
        "or --motors by the drive's system efficiency.");
    // CLI11 keeps references to these fields and writes to them after this function has returned,
    // so the options cannot be a local object. The callback holds a copy of the shared pointer,
    // which keeps them alive as long as the command.
    auto o = std::make_shared<RankOptions>();
    // The name has no dashes, which makes it a positional argument; run_rank asks for it under the
    // same name, "BOOK".
    command->add_option("BOOK", o->book, "catalogue workbook (default: the installed one)")
        ->type_name("");
    command->add_option("--thrust", o->thrust, "design thrust, N")->type_name("N");
    command->add_option("--velocity", o->velocity, "design airspeed, m/s")->type_name("M/S");
    // An option bound to a vector would by default take the arguments that follow it as well,
    // among them BOOK. expected(1) lets each --point take one text, and take_all keeps the texts
    // of repeated ones.
    command
        ->add_option("--point", o->points,
                     "a design point THRUST,VELOCITY[,DENSITY] (repeat for several; "
                     "instead of --thrust and --velocity)")
        ->type_name("T,V[,RHO]")
        ->expected(1)
        ->take_all();
    command
        ->add_option("--mission", o->mission,
                     "a flight's phases from a CSV file (phase,duration,thrust,velocity and "
                     "density or altitude): ranks by the energy of the whole flight, instead "
                     "of --thrust, --velocity and --point")
        ->type_name("FILE.csv");
    // Numeric options carry no check here: type_name only sets the word shown in the help. Their
    // text is read in run_rank, so a bad number ends as a BadInput and not as a usage error of the
    // parser.
    command->add_option("--density", o->density, "air density, kg/m^3")->type_name("KG/M3");
    command
        ->add_option("--altitude", o->altitude,
                     "geopotential altitude, m (0 to 20,000): the standard atmosphere's density")
        ->type_name("M");
    command
        ->add_option("--temperature", o->temperature,
                     "actual air temperature at --altitude, degrees C "
                     "(density from the standard pressure)")
        ->type_name("C");
    // The default of 10 is stated only as help text here; the number that counts is the one in
    // run_rank, and the two have to be changed together.
    command
        ->add_option("--top", o->top,
                     "print the first K propellers (default: 10 on a terminal, else all)")
        ->type_name("K");
    command
        ->add_option("--within", o->within,
                     "the window round the design point as DV,DT (default 5,1: m/s, N)")
        ->type_name("DV,DT");
    command->add_option("--format", o->format, "table (default), csv or json")
        ->check(CLI::IsMember({"table", "csv", "json"}));
    command
        ->add_option("--score", o->score,
                     "several points: rank matched propellers by their min (default) or "
                     "mean efficiency")
        ->check(CLI::IsMember({"min", "mean"}));
    command
        ->add_option("--plot", o->plot,
                     "also draw the best candidates' curves into FILE.png or FILE.pdf")
        ->type_name("FILE");
    // The default named here is the initial value of RankOptions::size. It goes through plot_size
    // like a typed one, so it has to keep the WIDTHxHEIGHT form.
    command->add_option("--size", o->size, "plot size WIDTHxHEIGHT in pixels (default 1200x900)")
        ->type_name("WxH");
    CLI::Option* by =
        command
            ->add_option("--by", o->by,
                         "closest (default): by the window's closest measured point; design: by "
                         "the operating point at exactly the design thrust and airspeed")
            ->check(CLI::IsMember({"closest", "design"}));
    command
        ->add_option("--diameter", o->diameter,
                     "only propellers of a diameter from MIN to MAX inches (either may be empty)")
        ->type_name("MIN:MAX");
    command
        ->add_option("--pitch", o->pitch,
                     "only propellers of a pitch from MIN to MAX inches (either may be empty)")
        ->type_name("MIN:MAX");
    command
        ->add_option("--name", o->name,
                     "only propellers whose name holds TEXT (upper and lower case alike)")
        ->type_name("TEXT");
    // How this is used depends on the question: at hover and with a mission it divides the thrust,
    // while run_rank refuses it for design points in forward flight.
    command
        ->add_option("--rotors", o->rotors,
                     "at hover or with --mission: the rotors sharing the thrust (or the weight "
                     "of --mass)")
        ->type_name("N");
    command
        ->add_option("--mass", o->mass,
                     "at hover: the mass lifted, kg; its weight shared by the rotors is the thrust "
                     "(instead of --thrust)")
        ->type_name("KG");
    command->add_option("--max-rpm", o->max_rpm, "an operating point above N RPM counts as none")
        ->type_name("N");
    command
        ->add_option("--max-extrapolation", o->max_extrapolation,
                     "--by design and hover: an operating point more than F times above the "
                     "fastest or below the slowest measured speed counts as none (default 1.5)")
        ->type_name("F");
    command
        ->add_option("--max-tip-mach", o->max_tip_mach,
                     "--by design and hover: an operating point whose blade tips run above Mach M "
                     "counts as none (default 0.7; the speed of sound of --altitude and "
                     "--temperature, else 340.3 m/s)")
        ->type_name("M");
    command
        ->add_option("--motor", o->motor,
                     "a motor of KV RPM/V, RM ohm and I0 A no-load current (IMAX A at most): "
                     "ranks propeller and motor by system efficiency (implies --by design), at "
                     "hover by the power the supply gives all the rotors")
        ->type_name("KV,RM,I0[,IMAX]");
    command
        ->add_option("--motors", o->motors,
                     "every motor of a CSV list with the columns name,kv,rm,i0,max_current "
                     "with every propeller (implies --by design, or at hover as --motor)")
        ->type_name("FILE.csv");
    command
        ->add_option("--voltage", o->voltage,
                     "the motor's supply: an ideal source of U volts (no sag)")
        ->type_name("U");
    command
        ->add_option("--battery", o->battery,
                     "the motor's supply: a battery of S lithium-polymer cells in series, "
                     "which sags under load")
        ->type_name("S");
    // The defaults quoted for the battery and controller options are help text only. When an
    // option is left out, the value comes from Battery, Controller or Supply, so a change to one
    // of those has to be repeated here.
    command
        ->add_option("--cell-voltage", o->cell_voltage,
                     "open-circuit voltage of one cell (default 3.7, the nominal; 4.2 is full)")
        ->type_name("V");
    command
        ->add_option("--cell-resistance", o->cell_resistance,
                     "internal resistance of one cell, ohm (default 0.005)")
        ->type_name("OHM");
    command
        ->add_option("--battery-resistance", o->battery_resistance,
                     "internal resistance of the whole pack, ohm (instead of the cells')")
        ->type_name("OHM");
    command
        ->add_option("--battery-max-current", o->battery_max_current,
                     "the most current the battery may give, A")
        ->type_name("A");
    command
        ->add_option("--c-rating", o->c_rating,
                     "the battery's current limit as C times its capacity (with --capacity)")
        ->type_name("C");
    command
        ->add_option("--esc-efficiency", o->esc_efficiency,
                     "the speed controller's efficiency, a fraction (default 0.95)")
        ->type_name("FRACTION");
    command
        ->add_option("--esc-resistance", o->esc_resistance,
                     "the speed controller's resistance, ohm (default 0)")
        ->type_name("OHM");
    command->add_option("--capacity", o->capacity, "battery capacity, mAh: the endurance")
        ->type_name("MAH");
    command
        ->add_option("--usable", o->usable,
                     "the fraction of the capacity that may be drawn (default 0.8)")
        ->type_name("FRACTION");
    (void)by;

    // Runs once the command line has been parsed, when the fields are filled and command->count()
    // gives final numbers. The pointer to the command stays valid because the tool owns its
    // subcommands.
    command->callback([o, command] { run_rank(*o, *command); });
}

}  // namespace quorrin::cli
