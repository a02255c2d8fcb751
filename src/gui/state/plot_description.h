#pragma once

#include <string>

namespace quorrin {

// What a thrust-airspeed plot shows, as numbers: each axis from its start (left, bottom) to
// its end, the design point and the closest catalogue point.
struct PlotView {
    double airspeed_from = 0.0;  // m/s
    double airspeed_to = 0.0;
    double thrust_from = 0.0;  // N
    double thrust_to = 0.0;
    double design_V = 0.0;
    double design_T = 0.0;
    double closest_V = 0.0;
    double closest_T = 0.0;
};

// What a screen reader gives for a plot: what a sighted reader takes from it, in numbers
// rounded for the ear and in words that speech reads as written (units and signs spelt out),
// e.g. "Airspeed 0 to 60 metres per second, thrust 0 to 8 newtons. Design point 25 metres per
// second and 1 newton. Closest point 25.1 metres per second and 1.0 newtons, 0.1 from the
// design point." Axis limits and the closest point are rounded to one decimal (small values
// to their first significant digit), the design point keeps four significant digits, the
// distance is the one the closest point is chosen by; a unit is singular after exactly 1. A
// value that is not finite reads "none"; without a closest point the last sentence is "No closest
// point."
std::string describe_plot(const PlotView& view);

// The short form, heard when the plot gets the focus (about 3 s of speech): "Closest point 0.1
// from the design point."
std::string describe_plot_briefly(const PlotView& view);

}  // namespace quorrin
