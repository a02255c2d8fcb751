#pragma once

#include <qcustomplot.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/safe_write.h"
#include "core/selection/answer.h"
#include "plots/plot_file.h"
#include "plots/stacked_plot.h"

namespace quorrin {

// One propeller on the hover plot: its static curve by RPM at the hover density (thrust N,
// shaft power W) and its hover answer.
struct HoverPlotCandidate {
    std::string name;
    std::vector<double> rpm;
    std::vector<double> thrust;
    std::vector<double> power;
    double hover_rpm = 0;
    double hover_power = 0;
};

// A hover answer's candidates as the hover plot draws them.
std::vector<HoverPlotCandidate> hover_plot_candidates(const selection::Answer& answer);
// The candidates given (selection::plot_candidates of the answer) as the plot draws them.
std::vector<HoverPlotCandidate> hover_plot_candidates(
    const selection::Answer& answer, const std::vector<selection::Candidate>& candidates);

// Builds the hover plot into fig (sized width x height) in the window's plot style: thrust
// against RPM above, each candidate's static curve in its colour with its hover answer
// marked on the blue line of one rotor's thrust, and a legend of names, RPM and power;
// below, shaft power against RPM with each hover power marked.
StackedAreas build_hover_plot(QCustomPlot& fig, int width, int height, double rotor_thrust,
                              const std::vector<HoverPlotCandidate>& candidates);

// Builds the plot and writes it to file through save_figure with rules (the command's
// inputs): a failure leaves the file as it was and throws naming it. Needs a QApplication.
void save_hover_plot(const std::filesystem::path& file, PlotFormat format, int width, int height,
                     double rotor_thrust, const std::vector<HoverPlotCandidate>& candidates,
                     const OutputRules& rules = {});

}  // namespace quorrin
