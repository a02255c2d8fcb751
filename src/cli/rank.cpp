// quorrin-catalogue rank: every propeller of a catalogue at one or more design points,
// by the window's own closest-point calculation, best first; optionally a plot of the best.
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
#include "cli/rank_output.h"
#include "cli/rank_plot.h"
#include "core/atmosphere.h"
#include "core/catalogue/prop_tables.h"
#include "core/number_text.h"
#include "core/ranking.h"

namespace quorrin::cli {

namespace {

// A bad value of an option: exit status 1 with its message.
class BadInput : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A finite decimal number, the whole text (locale-independent).
std::optional<double> number(const std::string& text) {
    double value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double positive(const std::string& option, const std::string& text) {
    const std::optional<double> value = number(text);
    if (!value || !(*value > 0)) {
        throw BadInput(option + ": \"" + text + "\" is not a positive number");
    }
    return *value;
}

double finite(const std::string& option, const std::string& text) {
    const std::optional<double> value = number(text);
    if (!value) {
        throw BadInput(option + ": \"" + text + "\" is not a number");
    }
    return *value;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at - from));
        if (at == std::string::npos) {
            return parts;
        }
        from = at + 1;
    }
}

constexpr std::size_t no_limit = static_cast<std::size_t>(-1);

std::size_t positive_whole(const std::string& option, const std::string& text, std::size_t most) {
    std::size_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value == 0 || value > most) {
        throw BadInput(option + ": \"" + text + "\" is not a whole number from 1" +
                       (most == no_limit ? std::string(" up") : " to " + std::to_string(most)));
    }
    return value;
}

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
};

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
    try {
        if (command.count("--temperature") > 0) {
            const double celsius = finite("--temperature", o.temperature);
            origin = "standard pressure at " + double_text(altitude) + " m, " +
                     double_text(celsius) + " C";
            return density_at_temperature(altitude, celsius);
        }
        origin = "standard atmosphere at " + double_text(altitude) + " m";
        return isa_density(altitude);
    } catch (const std::logic_error& error) {
        throw BadInput(error.what());
    }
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
            throw BadInput("--point: \"" + text + "\" is not THRUST,VELOCITY[,DENSITY]");
        }
        DesignPoint point{positive("--point thrust", parts[0]),
                          positive("--point velocity", parts[1]), 0};
        if (parts.size() == 3) {
            point.density = positive("--point density", parts[2]);
        }
        points.push_back(point);
    }
    for (DesignPoint& point : points) {
        if (point.density == 0) {
            if (!density) {
                throw CLI::RequiredError("--density or --altitude");
            }
            point.density = *density;
        }
    }
    return points;
}

MatchWindow match_window(const RankOptions& o) {
    if (o.within.empty()) {
        return MatchWindow{};
    }
    const std::vector<std::string> parts = split(o.within, ',');
    if (parts.size() != 2) {
        throw BadInput("--within: \"" + o.within + "\" is not DV,DT");
    }
    return MatchWindow{positive("--within airspeed", parts[0]),
                       positive("--within thrust", parts[1])};
}

PlotSize plot_size(const std::string& text) {
    const std::vector<std::string> parts = split(text, 'x');
    if (parts.size() != 2) {
        throw BadInput("--size: \"" + text + "\" is not WIDTHxHEIGHT");
    }
    return PlotSize{positive_whole("--size width", parts[0], max_plot_side),
                    positive_whole("--size height", parts[1], max_plot_side)};
}

void run_rank(const RankOptions& o, const CLI::App& command, int& status) {
    // Every option is checked before the catalogue is read.
    std::string origin;
    const std::optional<double> density = common_density(o, command, origin);
    const std::vector<DesignPoint> points = design_points(o, command, density);
    const MatchWindow window = match_window(o);
    const std::size_t top = o.top.empty() ? 0 : positive_whole("--top", o.top, no_limit);
    std::optional<PlotRequest> plot;
    if (!o.plot.empty()) {
        try {
            plot = PlotRequest{o.plot, plot_kind(o.plot), plot_size(o.size)};
        } catch (const std::invalid_argument& error) {
            throw BadInput(error.what());
        }
    }

    const std::filesystem::path book = catalogue_or_installed(o.book);
    const PropTables tables = read_prop_tables(book.string(), {});
    const std::vector<std::string> names = prop_names(tables);
    const Ranking ranking =
        rank_propellers(tables, points, window, o.score == "mean" ? Score::mean : Score::min);

    RankReport report;
    report.catalogue = book.string();
    report.names = names;
    report.ranking = &ranking;
    report.density = density;
    report.density_origin = origin;
    report.window = window;
    report.rows = top > 0 ? top : (stdout_is_terminal() ? 10 : ranking.order.size());

    // The plot first: when it cannot be written, nothing is printed.
    if (plot) {
        write_rank_plot(*plot, tables, report);
    }
    if (o.format == "csv") {
        write_csv(std::cout, report);
    } else if (o.format == "json") {
        write_json(std::cout, report);
    } else {
        write_table(std::cout, report);
    }
    std::cout.flush();
    if (!std::cout) {
        throw BadInput("the ranking could not be written to standard output");
    }
    status = 0;
}

}  // namespace

void add_rank_command(CLI::App& tool, int& status) {
    CLI::App* command = tool.add_subcommand(
        "rank",
        "Ranks every propeller of a catalogue at a design point by the window's closest-point "
        "calculation: first those whose closest point lies within the window round the design "
        "point, by efficiency; then the rest by distance; then those without a usable point.");
    auto o = std::make_shared<RankOptions>();
    command->add_option("BOOK", o->book, "catalogue workbook (default: the installed one)")
        ->type_name("");
    CLI::Option* thrust =
        command->add_option("--thrust", o->thrust, "design thrust, N")->type_name("N");
    CLI::Option* velocity =
        command->add_option("--velocity", o->velocity, "design airspeed, m/s")->type_name("M/S");
    CLI::Option* point =
        command
            ->add_option("--point", o->points,
                         "a design point THRUST,VELOCITY[,DENSITY] (repeat for several; "
                         "instead of --thrust and --velocity)")
            ->type_name("T,V[,RHO]")
            ->expected(1)
            ->take_all();
    CLI::Option* density =
        command->add_option("--density", o->density, "air density, kg/m^3")->type_name("KG/M3");
    CLI::Option* altitude =
        command
            ->add_option(
                "--altitude", o->altitude,
                "geopotential altitude, m (0 to 20,000): the standard atmosphere's density")
            ->type_name("M");
    CLI::Option* temperature = command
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
    CLI::Option* plot =
        command
            ->add_option("--plot", o->plot,
                         "also draw the best candidates' curves into FILE.png or FILE.pdf")
            ->type_name("FILE");
    command->add_option("--size", o->size, "plot size WIDTHxHEIGHT in pixels (default 1200x900)")
        ->type_name("WxH")
        ->needs(plot);

    thrust->needs(velocity);
    velocity->needs(thrust);
    point->excludes(thrust);
    point->excludes(velocity);
    density->excludes(altitude);
    temperature->needs(altitude);

    command->callback([o, command, &status] {
        try {
            run_rank(*o, *command, status);
        } catch (const BadInput& error) {
            std::cerr << "quorrin-catalogue rank: " << error.what() << '\n';
            status = 1;
        }
    });
}

}  // namespace quorrin::cli
