#pragma once

#include <qcustomplot.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/performance/design_condition.h"
#include "core/ranking.h"
#include "core/selection/answer.h"
#include "plots/ranking_plot.h"

namespace quorrin {

// One propeller drawn on the design plot: its curve at its design-condition speed and the
// operating point's RPM and efficiency (fraction) for the legend.
struct DesignPlotCandidate {
    std::string name;
    DesignCurve curve;
    double rpm = 0;
    double efficiency = 0;
};

// A design-order answer's candidates as the design plot draws them: names, curves and
// operating points as the answer holds them.
std::vector<DesignPlotCandidate> design_plot_candidates(const selection::Answer& answer);
// The candidates given (selection::plot_candidates of the answer) as the plot draws them.
std::vector<DesignPlotCandidate> design_plot_candidates(
    const selection::Answer& answer, const std::vector<selection::Candidate>& candidates);

// The two plot areas of a design plot: thrust against airspeed above, efficiency against
// airspeed below, on the same airspeed range.
struct DesignPlotAreas {
    QCPAxisRect* thrust = nullptr;
    QCPAxisRect* efficiency = nullptr;
};

// Builds the design plot into fig (sized width x height) in the window's plot style: each
// candidate's thrust curve in its colour (ranking_curve_colours, in order), the design
// point's blue reference lines and red marker, a legend of names, RPM and efficiency; below,
// each candidate's efficiency in per cent with its operating point marked in its colour.
// Both airspeed axes and each value axis are fitted to what is drawn. A figure built before
// is built anew in place (a window keeps one figure and rebuilds it for every answer): the
// result is the same picture as in a new figure.
DesignPlotAreas build_design_plot(QCustomPlot& fig, int width, int height, const DesignPoint& point,
                                  const std::vector<DesignPlotCandidate>& candidates);

// Builds the plot and writes it to file through save_figure with rules (the command's
// inputs): a failure leaves the file as it was and throws CatalogueError naming it. Needs a
// QApplication.
void save_design_plot(const std::filesystem::path& file, PlotFormat format, int width, int height,
                      const DesignPoint& point, const std::vector<DesignPlotCandidate>& candidates,
                      const OutputRules& rules = {});

}  // namespace quorrin
