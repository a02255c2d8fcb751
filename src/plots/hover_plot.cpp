/*
 * Turns a hover answer's candidates into two stacked panels, drawn on a figure or written to a
 * file. The data is copied twice on its way: hover_plot_candidates takes names and numbers out of
 * the answer, so that drawing no longer needs it, and build_hover_plot arranges them as curves for
 * build_stacked_plot. save_hover_plot builds on a figure of its own, then hands it to save_figure.
 */
#include "plots/hover_plot.h"

#include "plots/plot_style.h"

namespace quorrin {

using namespace plot_style;

std::vector<HoverPlotCandidate> hover_plot_candidates(const selection::Answer& answer) {
    return hover_plot_candidates(answer, answer.candidates());
}

std::vector<HoverPlotCandidate> hover_plot_candidates(
    const selection::Answer& answer, const std::vector<selection::Candidate>& candidates) {
    std::vector<HoverPlotCandidate> out;
    for (const selection::Candidate& c : candidates) {
        HoverPlotCandidate h;
        // The propeller is an index into this answer's catalogue, so candidates passed in
        // separately must refer to that same catalogue.
        h.name = answer.catalogue().names[c.propeller];
        h.rpm = c.static_rpm;
        h.thrust = c.static_thrust;
        h.power = c.static_power;
        h.hover_rpm = c.design.rpm;
        h.hover_power = c.design.power;
        out.push_back(std::move(h));
    }
    return out;
}

StackedAreas build_hover_plot(QCustomPlot& fig, int width, int height, double rotor_thrust,
                              const std::vector<HoverPlotCandidate>& candidates) {
    StackedPlot plot;
    plot.x_label = QStringLiteral("RPM");
    plot.upper_label = thrust_label;
    plot.lower_label = QStringLiteral("Power (W)");
    plot.horizontal_at = rotor_thrust;
    // Thrust rises with RPM, so the top left corner is the one curves leave free.
    plot.legend_corner = Qt::AlignTop | Qt::AlignLeft;
    for (const HoverPlotCandidate& c : candidates) {
        StackedCurve curve;
        curve.legend = curve_legend(c.name, c.hover_rpm, c.hover_power, QStringLiteral("W"));
        curve.x = c.rpm;
        curve.upper = c.thrust;
        curve.lower = c.power;
        curve.mark_x = c.hover_rpm;
        // The upper mark takes the thrust asked for, not a value read off the curve, so it lies
        // exactly on the horizontal line.
        curve.mark_upper = rotor_thrust;
        curve.mark_lower = c.hover_power;
        plot.curves.push_back(std::move(curve));
    }
    return build_stacked_plot(fig, width, height, plot);
}

void save_hover_plot(const std::filesystem::path& file, PlotFormat format, int width, int height,
                     double rotor_thrust, const std::vector<HoverPlotCandidate>& candidates,
                     const OutputRules& rules) {
    QCustomPlot fig;
    build_hover_plot(fig, width, height, rotor_thrust, candidates);
    save_figure(fig, file, format, width, height, rules);
}

}  // namespace quorrin
