#pragma once

#include <cstddef>
#include <filesystem>

#include "cli/rank_design_output.h"
#include "cli/rank_output.h"
#include "core/catalogue/prop_tables.h"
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

// Draws the report's best candidates (at most six, and no more than the rows printed)
// and writes the plot file atomically. Runs Qt on its offscreen platform: no display is
// needed or used.
void write_rank_plot(const PlotRequest& request, const PropTables& tables,
                     const RankReport& report);

// The same for rank --by design: the first candidates (at most six distinct propellers with
// an operating point at the first design point, among the rows printed) at their
// design-condition speeds, thrust and efficiency against airspeed.
void write_design_plot(const PlotRequest& request, const PropTables& tables,
                       const DesignReport& report);

}  // namespace quorrin::cli
