/*
 * Draws a ranked answer as one still picture: a canvas local to the call is sized, filled, scaled,
 * styled and handed to save_figure. The first design point and the query's match window give the
 * outline, the two reference lines and the starting ends of the axes, which the candidates' curves
 * can then push further out. An answer without points gives an empty plot with both axes from 0 to
 * 1. The palette defined here also colours the stacked plots, so rank and colour go together in
 * both.
 */
#include "plots/ranking_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "plots/figure_canvas.h"
#include "plots/plot_file.h"
#include "plots/plot_items.h"
#include "plots/plot_style.h"
#include "plots/thrust_plots.h"

namespace quorrin {

using namespace plot_style;

// Distinct on the dark plot area and apart from the reference lines' blue and the design
// marker's red.
const std::vector<unsigned> ranking_curve_colours = {0xE6C229, 0x4FC3A1, 0xF18F01,
                                                     0xB388EB, 0x8FD14F, 0xF7F7F7};

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The window holds half sizes, so the box is twice as wide and high: a point at 20 m/s with a
// velocity window of 2 is outlined from 18 to 22. The figure owns the new item.
void add_window_outline(FigureCanvas* fig, const DesignPoint& point, const MatchWindow& window) {
    auto* outline = new QCPItemRect(fig);
    outline->setLayer(fig->outline_layer());
    outline->setPen(line_pen(light_salmon, 2.0));
    outline->setBrush(Qt::NoBrush);
    outline->topLeft->setCoords(point.velocity - window.velocity, point.thrust + window.thrust);
    outline->bottomRight->setCoords(point.velocity + window.velocity, point.thrust - window.thrust);
}

// The legend beside the plot area, in the space right of it, on the figure's background.
void place_legend(FigureCanvas* fig) {
    QCPLegend* legend = fig->legend;
    legend->setVisible(true);
    legend->setFont(sans_serif_font(12.0, false));
    legend->setTextColor(plot_grey);
    // Alpha 220 of 255 lets what lies under the legend show through faintly.
    legend->setBrush(QColor(0x24, 0x24, 0x24, 220));
    legend->setBorderPen(Qt::NoPen);
    legend->setIconSize(whole_pixels(24.0), whole_pixels(10.0));
    QCPLayoutInset* inset = fig->axisRect()->insetLayout();
    // Inset element 0 is the legend, which QCustomPlot places there itself; the alignment counts
    // only under border-aligned placement.
    inset->setInsetPlacement(0, QCPLayoutInset::ipBorderAligned);
    inset->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
}

QString legend_text(const std::string& name, const ClosestPoint& c) {
    return QString::fromStdString(name) + QStringLiteral("  ") +
           QString::fromStdString(c.efficiency_text) + QStringLiteral(" %");
}

}  // namespace

void save_ranking_plot(const std::filesystem::path& file, PlotFormat format, int width, int height,
                       const selection::Answer& answer, const OutputRules& rules) {
    FigureCanvas fig;
    fig.resize(width, height);
    fig.place_plot_area(QSize(width, height));
    place_legend(&fig);

    double top_V = nan;
    double top_T = nan;
    if (!answer.points().empty()) {
        const DesignPoint& point = answer.points()[0];
        const MatchWindow& window = answer.query().window;
        add_window_outline(&fig, point, window);
        add_reference_line(&fig, point.velocity, true);
        add_reference_line(&fig, point.thrust, false);
        // Starting from the window's far edges keeps the outline's upper right corner in view even
        // where every curve ends short of it.
        top_V = point.velocity + window.velocity;
        top_T = point.thrust + window.thrust;

        // The curves first, then every cross above all of them.
        struct Cross {
            double V;
            double T;
            QColor colour;
        };
        std::vector<Cross> crosses;
        for (const selection::Candidate& c : answer.candidates()) {
            // One cross is stored per candidate, so the size is the current rank counted from 0.
            // With six colours the seventh candidate gets 6 % 6 = 0, the first colour again.
            const QColor colour{static_cast<QRgb>(
                ranking_curve_colours[crosses.size() % ranking_curve_colours.size()])};
            QCPCurve* curve = add_curve(&fig, c.velocity, c.thrust);
            curve->setPen(line_pen(colour, 2.5));
            curve->setName(legend_text(answer.catalogue().names[c.propeller], c.closest));
            crosses.push_back({c.closest.closest_V, c.closest.closest_T, colour});
            // A curve without finite values gives NaN here. std::max keeps its first argument when
            // a comparison with NaN is false, so the top stays as it was; with the arguments
            // swapped the NaN would replace it.
            top_V = std::max(top_V, largest_finite(c.velocity));
            top_T = std::max(top_T, largest_finite(c.thrust));
        }
        for (const Cross& cross : crosses) {
            QPen pen = line_pen(cross.colour, 4.0);
            // The square cap of line_pen would lengthen each arm of the cross by half the pen's
            // width.
            pen.setCapStyle(Qt::FlatCap);
            // Plottables join the legend on creation, so markers are taken out again to leave one
            // row per curve.
            add_marker(
                &fig, cross.V, cross.T,
                QCPScatterStyle(QCPScatterStyle::ssCross, pen, Qt::NoBrush, points_to_pixels(15.0)))
                ->removeFromLegend();
        }
        // The design point itself, as in the window's full plot.
        add_marker(&fig, point.velocity, point.thrust,
                   QCPScatterStyle(QCPScatterStyle::ssCircle, line_pen(indian_red, 1.0),
                                   QBrush(indian_red), points_to_pixels(4.0)))
            ->removeFromLegend();
    }
    // Without a design point the tops are still NaN, and axis_limits throws on a limit that is not
    // finite, hence the fallback to 1.
    set_axis_range(fig.xAxis, fig.xAxis2, 0.0, std::isfinite(top_V) ? top_V : 1.0);
    set_axis_range(fig.yAxis, fig.yAxis2, 0.0, std::isfinite(top_T) ? top_T : 1.0);
    // Smaller than the window's: the figure is one plot at a size chosen on the command line.
    style_axes(&fig, AxisSizes{.label = 24.0,
                               .tick_label = 13.0,
                               .label_padding = 14.0,
                               .tick_length = 14.0,
                               .tick_label_padding = 8.0});

    // The path is first used here, so an exception while the plot is being built leaves the file
    // untouched.
    save_figure(fig, file, format, width, height, rules);
}

}  // namespace quorrin
