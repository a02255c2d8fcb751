/*
 * Puts a plot's axis ranges, design point and closest point into one line of text with units; each
 * value goes through number, which rounds to four significant digits.
 */
#include "core/plot_description.h"

#include <cmath>
#include <cstdio>

namespace quorrin {

namespace {

std::string number(double x) {
    if (!std::isfinite(x)) {
        return "none";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", x);
    // Rounding may leave a negative zero ("-0"), which reads as nothing more than 0.
    return std::string(text) == "-0" ? std::string("0") : std::string(text);
}

}  // namespace

std::string describe_plot(const PlotView& v) {
    std::string text = "Airspeed " + number(v.airspeed_from) + " to " + number(v.airspeed_to) +
                       " m/s, thrust " + number(v.thrust_from) + " to " + number(v.thrust_to) +
                       " N; design " + number(v.design_V) + " m/s, " + number(v.design_T) +
                       " N; closest point ";
    // One non-finite coordinate drops the whole point, and the differences with it.
    if (!std::isfinite(v.closest_V) || !std::isfinite(v.closest_T)) {
        return text + "none";
    }
    // Differences are closest minus design, taken before rounding: 10.004 and 10.006 print as 10
    // and 10.01, their difference as 0.002.
    return text + number(v.closest_V) + " m/s, " + number(v.closest_T) + " N, " +
           number(v.closest_V - v.design_V) + " m/s and " + number(v.closest_T - v.design_T) +
           " N from the design";
}

}  // namespace quorrin
