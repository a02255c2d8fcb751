// quorrin-catalogue rank: the options made into one query to the catalogue, its answer
// written as a table, csv or JSON, optionally with a plot of the best candidates.
#include <CLI/CLI.hpp>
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
#include "core/number_text.h"
#include "core/selection/answer.h"
#include "core/selection/answer_table.h"

namespace quorrin::cli {

namespace {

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
    std::string motor;
    std::string motors;
    std::string voltage;
    std::string battery;
    std::string capacity;
    std::string usable;
};

// MIN:MAX in inches, either side empty for an open end.
InchRange inch_range(const std::string& option, const std::string& text) {
    const std::vector<std::string> parts = split(text, ':');
    if (parts.size() != 2) {
        throw BadInput(option, "\"" + text + "\" is not MIN:MAX (either may be left out)");
    }
    InchRange range;
    if (!parts[0].empty()) {
        range.min = finite(option + " minimum", parts[0]);
    }
    if (!parts[1].empty()) {
        range.max = finite(option + " maximum", parts[1]);
    }
    if (range.min && range.max && *range.min > *range.max) {
        throw BadInput(option, "the minimum " + parts[0] + " is above the maximum " + parts[1]);
    }
    return range;
}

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
    if (const std::string problem = motor_problem(motor); !problem.empty()) {
        throw BadInput("--motor", problem);
    }
    return motor;
}

// The supply of --voltage or --battery and the battery of --capacity and --usable, with a
// note of where the voltage came from.
Supply supply_options(const RankOptions& o, const CLI::App& command, std::string& origin) {
    Supply supply;
    if (command.count("--voltage") > 0) {
        supply.voltage = positive("--voltage", o.voltage);
    }
    if (command.count("--battery") > 0) {
        constexpr std::size_t most_cells = 100;
        const std::size_t cells = positive_whole("--battery", o.battery, most_cells);
        supply.voltage = static_cast<double>(cells) * lipo_cell_voltage;
        origin = std::to_string(cells) + (cells == 1 ? " cell" : " cells") + " of " +
                 double_text(lipo_cell_voltage) + " V";
    }
    if (command.count("--capacity") > 0) {
        supply.capacity_mah = positive("--capacity", o.capacity);
    }
    if (command.count("--usable") > 0) {
        supply.usable = positive("--usable", o.usable);
        if (supply.usable > 1) {
            throw BadInput("--usable", "\"" + o.usable + "\" is not a fraction from 0 to 1");
        }
    }
    return supply;
}

// The density of --density or --altitude [--temperature], with a note of where it came
// from; none when neither is given.
std::optional<double> common_density(const RankOptions& o, const CLI::App& command,
                                     std::string& origin) {
    if (command.count("--density") > 0) {
        return positive("--density", o.density);
    }
    if (command.count("--altitude") == 0) {
        return std::nullopt;
    }
    const double altitude = finite("--altitude", o.altitude);
    double density = 0;
    try {
        if (command.count("--temperature") > 0) {
            const double celsius = finite("--temperature", o.temperature);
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
        throw BadInput("--temperature", "the air density at " + origin + " is " +
                                            double_text(density) + ", not a positive number");
    }
    return density;
}

std::vector<DesignPoint> design_points(const RankOptions& o, const CLI::App& command,
                                       std::optional<double> density) {
    std::vector<DesignPoint> points;
    if (o.points.empty()) {
        if (command.count("--thrust") == 0) {
            throw CLI::RequiredError("--thrust and --velocity, or --point");
        }
        points.push_back({positive("--thrust", o.thrust), positive("--velocity", o.velocity), 0});
    }
    for (const std::string& text : o.points) {
        const std::vector<std::string> parts = split(text, ',');
        if (parts.size() < 2 || parts.size() > 3) {
            throw BadInput("--point", "\"" + text + "\" is not THRUST,VELOCITY[,DENSITY]");
        }
        DesignPoint point{positive("--point thrust", parts[0]),
                          positive("--point velocity", parts[1]), 0};
        if (parts.size() == 3) {
            point.density = positive("--point density", parts[2]);
        }
        points.push_back(point);
    }
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (points[k].density != 0) {
            continue;
        }
        if (!density) {
            // With --point, say which one lacks a density of its own: with several, the
            // others may well give theirs.
            if (o.points.empty()) {
                throw CLI::RequiredError("--density or --altitude");
            }
            throw CLI::RequiredError("--density or --altitude is required: --point " + o.points[k] +
                                         " gives no density of its own",
                                     CLI::ExitCodes::RequiredError);
        }
        points[k].density = *density;
    }
    return points;
}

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
    static const OptionRules rules{{{"--point", "--thrust"},
                                    {"--point", "--velocity"},
                                    {"--density", "--altitude"},
                                    {"--motor", "--motors"},
                                    {"--voltage", "--battery"}},
                                   {{"--thrust", "--velocity"},
                                    {"--velocity", "--thrust"},
                                    {"--temperature", "--altitude"},
                                    {"--usable", "--capacity"},
                                    {"--size", "--plot"}}};
    return rules;
}

void run_rank(const RankOptions& o, const CLI::App& command, int& status) {
    // Every option is checked before the catalogue is read.
    check_option_rules(command, rank_rules());
    std::string origin;
    const std::optional<double> density = common_density(o, command, origin);
    const std::vector<DesignPoint> points = design_points(o, command, density);
    const MatchWindow window = match_window(o);
    const std::size_t top = o.top.empty() ? 0 : positive_whole("--top", o.top, no_limit);
    std::optional<PlotRequest> plot;
    if (command.count("--plot") > 0 && o.plot.empty()) {
        throw BadInput("--plot", "an empty file name; give a .png or .pdf file");
    }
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
    query.max_rpm = command.count("--max-rpm") > 0 ? positive("--max-rpm", o.max_rpm)
                                                   : std::numeric_limits<double>::infinity();
    query.score = o.score == "mean" ? Score::mean : Score::min;
    query.order = o.by == "design" ? selection::Order::design : selection::Order::closest;
    const bool with_motors = command.count("--motor") > 0 || command.count("--motors") > 0;
    for (const char* option : {"--voltage", "--battery", "--capacity"}) {
        if (command.count(option) > 0 && !with_motors) {
            throw CLI::ValidationError(option, "needs --motor or --motors");
        }
    }
    if (with_motors && command.count("--by") > 0 && o.by != "design") {
        throw CLI::ValidationError("--motor", "ranks at the design condition: --by design");
    }
    RankHeading heading;
    heading.density = density;
    heading.density_origin = origin;
    heading.filtered = !query.filter.empty();
    std::vector<std::filesystem::path> inputs;
    if (o.by == "design" || with_motors) {
        if (command.count("--within") > 0) {
            throw CLI::ValidationError("--within", "applies to --by closest only");
        }
        if (with_motors && points.size() > 1) {
            throw CLI::ValidationError("--motor", "takes one design point");
        }
        if (with_motors) {
            query.drive.supply = supply_options(o, command, heading.supply_origin);
            if (command.count("--motor") > 0) {
                query.drive.motors.push_back(motor_option(o.motor));
            } else {
                query.drive.motors = read_motor_list(o.motors);
                query.drive.motor_list = true;
                heading.motor_source = o.motors;
                inputs.emplace_back(o.motors);
            }
        }
    }

    const std::filesystem::path book = catalogue_or_installed(o.book);
    inputs.insert(inputs.begin(), book);
    const selection::Catalogue catalogue = selection::load_catalogue(book.string());
    query.shown = top > 0 ? top : (stdout_is_terminal() ? 10 : no_limit);
    query.plot = plot.has_value();
    const selection::Answer answer = selection::answer(catalogue, query);
    const selection::AnswerTable table(answer);

    // The plot first: when it cannot be written, nothing is printed.
    if (plot) {
        write_rank_plot(*plot, answer, inputs);
    }
    if (o.format == "csv") {
        write_rank_csv(std::cout, table, query.shown);
    } else if (o.format == "json") {
        write_rank_json(std::cout, table, heading, query.shown);
    } else {
        write_rank_table(std::cout, table, heading, query.shown);
    }
    std::cout.flush();
    if (!std::cout) {
        throw std::runtime_error("the ranking could not be written to standard output");
    }
    status = 0;
}

}  // namespace

void add_rank_command(CLI::App& tool, int& status) {
    CLI::App* command = tool.add_subcommand(
        "rank",
        "Ranks every propeller of a catalogue at a design point. By default (--by closest) by "
        "the window's closest-point calculation: first those whose closest point lies within "
        "the window round the design point, by efficiency; then the rest by distance; then "
        "those without a usable point. With --by design by the operating point at exactly the "
        "design thrust and airspeed: measured, then extrapolated, by efficiency; with --motor "
        "or --motors by the drive's system efficiency.");
    auto o = std::make_shared<RankOptions>();
    command->add_option("BOOK", o->book, "catalogue workbook (default: the installed one)")
        ->type_name("");
    command->add_option("--thrust", o->thrust, "design thrust, N")->type_name("N");
    command->add_option("--velocity", o->velocity, "design airspeed, m/s")->type_name("M/S");
    command
        ->add_option("--point", o->points,
                     "a design point THRUST,VELOCITY[,DENSITY] (repeat for several; "
                     "instead of --thrust and --velocity)")
        ->type_name("T,V[,RHO]")
        ->expected(1)
        ->take_all();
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
    command->add_option("--max-rpm", o->max_rpm, "an operating point above N RPM counts as none")
        ->type_name("N");
    command
        ->add_option("--motor", o->motor,
                     "a motor of KV RPM/V, RM ohm and I0 A no-load current (IMAX A at most): "
                     "ranks propeller and motor by system efficiency (implies --by design)")
        ->type_name("KV,RM,I0[,IMAX]");
    command
        ->add_option("--motors", o->motors,
                     "every motor of a CSV list with the columns name,kv,rm,i0,max_current "
                     "with every propeller (implies --by design)")
        ->type_name("FILE.csv");
    command->add_option("--voltage", o->voltage, "the motor's supply, V")->type_name("U");
    command
        ->add_option("--battery", o->battery,
                     "the motor's supply: S lithium-polymer cells of 3.7 V")
        ->type_name("S");
    command->add_option("--capacity", o->capacity, "battery capacity, mAh: the endurance")
        ->type_name("MAH");
    command
        ->add_option("--usable", o->usable,
                     "the fraction of the capacity that may be drawn (default 0.8)")
        ->type_name("FRACTION");
    (void)by;

    command->callback([o, command, &status] { run_rank(*o, *command, status); });
}

}  // namespace quorrin::cli
