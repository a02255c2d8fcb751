#pragma once

#include <cstddef>
#include <filesystem>

#include "core/selection/answer.h"
#include "plots/ranking_plot.h"

namespace quorrin::cli {

// The largest plot side accepted, in pixels: a 10,000 x 10,000 image is 400 MB already.
constexpr std::size_t max_plot_side = 10000;

struct PlotSize {
    std::size_t width = 1200;
    std::size_t height = 900;
};

struct PlotRequest {
    std::filesystem::path file;
    PlotFormat format = PlotFormat::png;
    PlotSize size;
};

// The format a plot file's name asks for (.png or .pdf, any case). Throws
// std::invalid_argument for any other name.
PlotFormat plot_kind(const std::filesystem::path& file);

// Draws the answer's candidates (prepared by answer() when the query asks for a plot):
// in the closest order the ranking plot, in the design order the design plot (thrust and
// efficiency against airspeed at each candidate's design-condition speed). Writes the plot
// file atomically; the catalogue and the motor list are inputs it must not replace. Runs Qt
// on its offscreen platform: no display is needed or used.
void write_rank_plot(const PlotRequest& request, const selection::Answer& answer,
                     const std::vector<std::filesystem::path>& inputs);

}  // namespace quorrin::cli
