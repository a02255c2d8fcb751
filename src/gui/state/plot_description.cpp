#include "gui/state/plot_description.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorrin {

namespace {

// A number printed in words where speech would read a symbol: "minus 0.5" for "-0.5",
// "1.5 times 10 to the power 12" for "1.5e+12".
std::string printed(const char* format, double x) {
    char text[48];
    std::snprintf(text, sizeof text, format, x);
    std::string result(text);
    // Rounding may leave a negative zero ("-0", "-0.0"), which reads as nothing more than 0.
    if (result.find_first_not_of("-0.") == std::string::npos) {
        return "0";
    }
    std::string words;
    if (result.front() == '-') {
        words = "minus ";
        result.erase(0, 1);
    }
    const std::size_t e = result.find('e');
    if (e == std::string::npos) {
        return words + result;
    }
    const bool negative_power = result[e + 1] == '-';
    std::string power = result.substr(e + 2);
    power.erase(0, std::min(power.find_first_not_of('0'), power.size() - 1));
    return words + result.substr(0, e) + " times 10 to the power " +
           (negative_power ? "minus " : "") + power;
}

// A number as it stands, to four significant digits: the design point as typed.
std::string number(double x) {
    return std::isfinite(x) ? printed("%.4g", x) : std::string("none");
}

// A number rounded for the ear: one decimal ("25.1", "1.0"); a small one to its first
// significant digit rather than to nothing ("0.0006"); a huge one in short scientific form.
std::string rounded(double x) {
    if (!std::isfinite(x)) {
        return "none";
    }
    const double size = std::fabs(x);
    if (size >= 1e5) {
        return printed("%.4g", x);
    }
    if (size < 0.05) {
        return printed("%.1g", x);
    }
    return printed("%.1f", x);
}

// An axis limit rounded the same way, a whole number without its ".0".
std::string limit(double x) {
    std::string text = rounded(x);
    if (text.ends_with(".0")) {
        text.resize(text.size() - 2);
    }
    return text;
}

}  // namespace

namespace {

// A number with its unit in words, singular for exactly one: "1 newton", "2 newtons".
std::string airspeed(const std::string& number) {
    return number + (number == "1" ? " metre per second" : " metres per second");
}

std::string thrust(const std::string& number) {
    return number + (number == "1" ? " newton" : " newtons");
}

std::string closest_point(const PlotView& v) {
    return airspeed(rounded(v.closest_V)) + " and " + thrust(rounded(v.closest_T));
}

bool has_closest_point(const PlotView& v) {
    return std::isfinite(v.closest_V) && std::isfinite(v.closest_T);
}

}  // namespace

std::string describe_plot(const PlotView& v) {
    std::string text = "Airspeed " + limit(v.airspeed_from) + " to " +
                       airspeed(limit(v.airspeed_to)) + ", thrust " + limit(v.thrust_from) +
                       " to " + thrust(limit(v.thrust_to)) + ". Design point " +
                       airspeed(number(v.design_V)) + " and " + thrust(number(v.design_T)) + ". ";
    if (!has_closest_point(v)) {
        return text + "No closest point.";
    }
    // The distance the closest point is chosen by, in the plane of the plot.
    const double distance = std::hypot(v.closest_V - v.design_V, v.closest_T - v.design_T);
    return text + "Closest point " + closest_point(v) + ", " + rounded(distance) +
           " from the design point.";
}

std::string describe_plot_briefly(const PlotView& v) {
    if (!has_closest_point(v)) {
        return "No closest point.";
    }
    const double distance = std::hypot(v.closest_V - v.design_V, v.closest_T - v.design_T);
    return "Closest point " + rounded(distance) + " from the design point.";
}

}  // namespace quorrin
