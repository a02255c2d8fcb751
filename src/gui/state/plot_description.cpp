#include "gui/state/plot_description.h"

#include <cmath>
#include <cstdio>

namespace quorrin {

namespace {

std::string printed(const char* format, double x) {
    char text[48];
    std::snprintf(text, sizeof text, format, x);
    // Rounding may leave a negative zero ("-0", "-0.0"), which reads as nothing more than 0.
    const std::string result(text);
    return result.find_first_not_of("-0.") == std::string::npos ? std::string("0") : result;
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

std::string describe_plot(const PlotView& v) {
    std::string text = "Airspeed " + limit(v.airspeed_from) + " to " + limit(v.airspeed_to) +
                       " m/s, thrust " + limit(v.thrust_from) + " to " + limit(v.thrust_to) +
                       " N; design point " + number(v.design_V) + " m/s and " + number(v.design_T) +
                       " N; closest point ";
    if (!std::isfinite(v.closest_V) || !std::isfinite(v.closest_T)) {
        return text + "none";
    }
    // The distance the closest point is chosen by, in the plane of the plot.
    const double distance = std::hypot(v.closest_V - v.design_V, v.closest_T - v.design_T);
    return text + rounded(v.closest_V) + " m/s and " + rounded(v.closest_T) + " N, " +
           rounded(distance) + " from the design point";
}

}  // namespace quorrin
