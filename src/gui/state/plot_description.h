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

// The sentence a screen reader gives for a plot: what a sighted reader takes from it, in
// numbers rounded for the ear, e.g. "Airspeed 0 to 60 m/s, thrust 0 to 8 N; design point
// 25 m/s and 1 N; closest point 25.1 m/s and 1.0 N, 0.1 from the design point". Axis
// limits and the closest point are rounded to one decimal (small values to their first
// significant digit), the design point keeps four significant digits, the distance is the
// one the closest point is chosen by. A value that is not finite reads "none", a closest
// point that is not "closest point none".
std::string describe_plot(const PlotView& view);

}  // namespace quorrin
