/*
 * Turns a set of propeller candidates into a two-part figure, thrust above and efficiency below
 * against airspeed. Candidates of an answer are first copied into plain drawing records; the
 * builder converts these into stacked curves and leaves the drawing to build_stacked_plot. Saving
 * runs the same builder on a temporary figure. Efficiencies stay fractions until the builder
 * scales them to per cent.
 */
#include "plots/design_plot.h"

#include <algorithm>
#include <limits>

#include "core/errors.h"
#include "plots/plot_file.h"
#include "plots/plot_style.h"
#include "plots/stacked_plot.h"

namespace quorrin {

using namespace plot_style;

namespace {

const QString efficiency_label = QStringLiteral("Efficiency (%)");

}  // namespace

std::vector<DesignPlotCandidate> design_plot_candidates(const selection::Answer& answer) {
    return design_plot_candidates(answer, answer.candidates());
}

std::vector<DesignPlotCandidate> design_plot_candidates(
    const selection::Answer& answer, const std::vector<selection::Candidate>& candidates) {
    std::vector<DesignPlotCandidate> out;
    for (const selection::Candidate& c : candidates) {
        DesignPlotCandidate d;
        // The name is looked up in this answer's catalogue, so the candidates must refer to that
        // same catalogue or curves get wrong names.
        d.name = answer.catalogue().names[c.propeller];
        d.curve = c.curve;
        d.rpm = c.design.rpm;
        d.efficiency = c.design.efficiency;
        out.push_back(std::move(d));
    }
    return out;
}

DesignPlotAreas build_design_plot(QCustomPlot& fig, int width, int height, const DesignPoint& point,
                                  const std::vector<DesignPlotCandidate>& candidates) {
    StackedPlot plot;
    plot.x_label = airspeed_label;
    plot.upper_label = thrust_label;
    plot.lower_label = efficiency_label;
    plot.vertical_at = point.velocity;
    plot.horizontal_at = point.thrust;
    // The one design point of the thrust plot as in the window's full plot.
    plot.red_mark = true;
    // Thrust falls with airspeed, so the top right corner is the one curves leave free.
    plot.legend_corner = Qt::AlignTop | Qt::AlignRight;
    // Input order is kept, since colours go to the candidates by position.
    for (const DesignPlotCandidate& c : candidates) {
        StackedCurve curve;
        // Legend, curve and mark each scale the fraction by 100, so 0.62 shows as 62 in all three;
        // scaling only some would move the mark off its curve.
        curve.legend = curve_legend(c.name, c.rpm, c.efficiency * 100, QStringLiteral("%"));
        curve.x = c.curve.velocity;
        curve.upper = c.curve.thrust;
        for (const double e : c.curve.efficiency) {
            curve.lower.push_back(e * 100);
        }
        // Each candidate's efficiency at the design airspeed in its colour.
        curve.mark_x = point.velocity;
        curve.mark_lower = c.efficiency * 100;
        plot.curves.push_back(std::move(curve));
    }
    const StackedAreas areas = build_stacked_plot(fig, width, height, plot);
    return {areas.upper, areas.lower};
}

void save_design_plot(const std::filesystem::path& file, PlotFormat format, int width, int height,
                      const DesignPoint& point, const std::vector<DesignPlotCandidate>& candidates,
                      const OutputRules& rules) {
    QCustomPlot fig;
    // Built at the same width and height that save_figure receives; the returned areas are not
    // needed here.
    build_design_plot(fig, width, height, point, candidates);
    save_figure(fig, file, format, width, height, rules);
}

}  // namespace quorrin
