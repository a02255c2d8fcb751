#pragma once

#include <qcustomplot.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/safe_write.h"
#include "core/selection/answer.h"
#include "plots/plot_file.h"

namespace quorrin {

// One candidate of a mission plot: its name and each phase's energy (Wh) and power (W),
// not-a-number where the phase has none.
struct MissionPlotCandidate {
    std::string name;
    std::vector<double> energy;
    std::vector<double> power;
};

// What a mission plot draws: the phases' names and durations, and the candidates.
struct MissionPlot {
    std::vector<std::string> phases;
    std::vector<double> durations;  // s
    std::vector<MissionPlotCandidate> candidates;
};

// A mission-order answer's first rows (at most most_candidates, among the rows shown) as
// the mission plot draws them, from what the answer holds.
MissionPlot mission_plot_of(const selection::Answer& answer);

// Builds the mission plot into fig (sized width x height) in the window's plot style:
// above, each candidate's energy as a bar stacked phase by phase (a colour a phase, named
// in the legend); below, each candidate's power against the mission's time, a step a
// phase, in the candidates' colours (ranking_curve_colours, in order).
void build_mission_plot(QCustomPlot& fig, int width, int height, const MissionPlot& plot);

// Builds the plot and writes it to file through save_figure with rules (the command's
// inputs): a failure leaves the file as it was and throws CatalogueError naming it. Needs a
// QApplication.
void save_mission_plot(const std::filesystem::path& file, PlotFormat format, int width, int height,
                       const MissionPlot& plot, const OutputRules& rules = {});

}  // namespace quorrin
