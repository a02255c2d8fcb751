#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/safe_write.h"
#include "core/selection/answer.h"
#include "plots/plot_file.h"

namespace quorrin {

// A closest-order answer's candidates on one thrust-airspeed plot in the window's style:
// each candidate's whole curve at the first design point's density and its closest point
// marked with a cross in the curve's colour, the design point's blue reference lines and
// the salmon outline of the query's match window round it, and a legend of names and
// efficiencies. Draws what the answer holds (its candidates, prepared when the query asks
// for a plot) and computes nothing. Needs a QApplication. The file is written through
// write_file_safely with rules (the command's inputs): a failure leaves it as it was and
// throws IoError naming it.
void save_ranking_plot(const std::filesystem::path& file, PlotFormat format, int width, int height,
                       const selection::Answer& answer, const OutputRules& rules = {});

// The colours of the candidates' curves, in rank order.
extern const std::vector<unsigned> ranking_curve_colours;

}  // namespace quorrin
