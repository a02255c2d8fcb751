/*
 * Builds a two-area plot inside a figure that may already hold an earlier one: the figure is first
 * stripped back to its upper area, then the lower area, lines, curves and marks are added anew.
 * While the curves go in, one Span per axis gathers the finite values, and the ranges are set from
 * them afterwards; both areas take the same x Span. The build ends with an immediate repaint. The
 * returned areas belong to the figure, and the next build deletes the lower one, so pointers to it
 * must not be kept across builds.
 */
#include "plots/stacked_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "plots/plot_items.h"
#include "plots/plot_style.h"
#include "plots/ranking_plot.h"
#include "plots/thrust_plots.h"

namespace quorrin {

using namespace plot_style;

namespace {

// The smallest and largest finite values seen.
struct Span {
    // The ends start the wrong way round so that the first finite value sets both of them, and low
    // > high means that nothing has been added.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void add(double x) {
        if (std::isfinite(x)) {
            low = std::min(low, x);
            high = std::max(high, x);
        }
    }
    // The span with 5 % of its width added on both sides (or a unit around a single value).
    void fit(QCPAxis* axis, QCPAxis* frame) const {
        // An empty span still holds infinities, on which axis_limits would throw.
        if (!(low <= high)) {
            set_axis_range(axis, frame, 0.0, 1.0);
            return;
        }
        // Values from 10 to 30 get a pad of 1 and show 9 to 31. A single value of 100 gets 5, so
        // 95 to 105; a single 2 would get only 0.1, so the minimum of 0.5 applies and gives 1.5 to
        // 2.5.
        const double pad = high > low ? 0.05 * (high - low) : std::max(0.05 * std::abs(low), 0.5);
        set_axis_range(axis, frame, low - pad, high + pad);
    }
};

// The loop runs over x and reads y at the same index, so y must be at least as long as x. The
// curve registers itself with the figure that holds the axes, and that figure owns it.
QCPCurve* curve_on(QCPAxisRect* rect, const std::vector<double>& x, const std::vector<double>& y) {
    auto* curve = new PlotCurve(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    QVector<double> keys(static_cast<qsizetype>(x.size()));
    QVector<double> values(static_cast<qsizetype>(y.size()));
    for (std::size_t i = 0; i < x.size(); ++i) {
        keys[static_cast<qsizetype>(i)] = drawable(x[i]);
        values[static_cast<qsizetype>(i)] = drawable(y[i]);
    }
    curve->setData(keys, values);
    return curve;
}

// A marker is a curve of one point with its line switched off, so clear_figure removes it along
// with the curves.
QCPCurve* marker_on(QCPAxisRect* rect, double x, double y, const QCPScatterStyle& style) {
    QCPCurve* marker = curve_on(rect, {x}, {y});
    marker->setLineStyle(QCPCurve::lsNone);
    marker->setScatterStyle(style);
    marker->removeFromLegend();
    return marker;
}

// A blue line across the whole area at an x (vertical) or a value (horizontal).
void reference_line(QCPAxisRect* rect, double at, bool vertical) {
    // A new item refers to the figure's first area, so clipping and both points are moved to the
    // given one; otherwise a line for the lower area would appear in the upper. The 0 and 1 only
    // give the direction: a vertical line at 12 runs through (12, 0) and (12, 1). The position is
    // not checked here, so callers test that it is finite.
    auto* line = new QCPItemStraightLine(rect->parentPlot());
    line->setClipAxisRect(rect);
    line->setPen(line_pen(accent_blue, 1.5));
    for (QCPItemPosition* position : {line->point1, line->point2}) {
        position->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
        position->setAxisRect(rect);
    }
    line->point1->setCoords(vertical ? at : 0.0, vertical ? 0.0 : at);
    line->point2->setCoords(vertical ? at : 1.0, vertical ? 1.0 : at);
}

// A candidate's curves and marks all ask with the same index, which is what ties them together by
// colour.
QColor colour_of(std::size_t i) {
    return QColor{static_cast<QRgb>(ranking_curve_colours[i % ranking_curve_colours.size()])};
}

QCPScatterStyle dot(const QColor& colour) {
    return QCPScatterStyle(QCPScatterStyle::ssCircle, line_pen(colour, 1.0), QBrush(colour),
                           points_to_pixels(6.0));
}

// Takes away what an earlier build added: the curves, marks and lines, the lower area and
// the margin group; the upper area and the legend stay, to be styled again.
void clear_figure(QCustomPlot& fig) {
    // Curves and items go before the lower area, so that none is left attached to deleted axes.
    fig.clearPlottables();
    fig.clearItems();
    QCPLayoutGrid* layout = fig.plotLayout();
    // Element 0 is the upper area, where the loop stops. Removing an element deletes it but leaves
    // its cell empty, hence the null test; simplify then drops the empty row.
    for (int i = layout->elementCount() - 1; i > 0; --i) {
        if (QCPLayoutElement* element = layout->elementAt(i)) {
            layout->remove(element);
        }
    }
    layout->simplify();
    // Each build creates a group as a child of the figure, so without this they would pile up.
    // Deleting a group also releases the upper area from it.
    for (QCPMarginGroup* group : fig.findChildren<QCPMarginGroup*>(Qt::FindDirectChildrenOnly)) {
        delete group;
    }
}

}  // namespace

// The RPM is rounded before it becomes text, halves away from zero: 4200.5 is passed on as 4201.
QString curve_legend(const std::string& name, double rpm, double value, const QString& unit) {
    return QString::fromStdString(name) + QStringLiteral("  ") +
           QString::fromStdString(whole_text(std::round(rpm))) + QStringLiteral(" RPM  ") +
           QString::fromStdString(double_text(round3(value))) + QStringLiteral(" ") + unit;
}

StackedAreas build_stacked_plot(QCustomPlot& fig, int width, int height, const StackedPlot& plot) {
    clear_figure(fig);
    fig.resize(width, height);
    fig.setBackground(QBrush(dark_grey));
    // PlotCurve's partial painting relies on solid lines being stroked segment by segment, which
    // this hint brings about.
    fig.setPlottingHint(QCP::phFastPolylines, true);

    StackedAreas areas;
    areas.upper = fig.axisRect();
    // The constructor gives the area its four default axes, which the ranges and the frame need
    // later.
    areas.lower = new QCPAxisRect(&fig);
    // This grows the grid to two rows and must come before the stretch factors, whose number has
    // to match the rows. Factors of 3 and 2 give the upper area about 60 % of the height.
    fig.plotLayout()->addElement(1, 0, areas.lower);
    // The upper plot takes more of the height; the left edges line up.
    fig.plotLayout()->setRowStretchFactors({3.0, 2.0});
    fig.plotLayout()->setRowSpacing(whole_pixels(6.0));
    auto* group = new QCPMarginGroup(&fig);
    for (QCPAxisRect* rect : {areas.upper, areas.lower}) {
        rect->setBackground(QBrush(darkest_grey));
        // Each side takes the larger of the two areas' margins, so both areas are equally wide
        // and, with one x range, an x value falls in the same pixel column in both.
        rect->setMarginGroup(QCP::msLeft | QCP::msRight, group);
        for (QCPAxis* axis : rect->axes()) {
            axis->grid()->setVisible(false);
            axis->grid()->setSubGridVisible(false);
        }
    }

    // The reference lines first, under every curve and marker.
    if (std::isfinite(plot.vertical_at)) {
        reference_line(areas.upper, plot.vertical_at, true);
    }
    if (std::isfinite(plot.horizontal_at)) {
        reference_line(areas.upper, plot.horizontal_at, false);
    }
    if (std::isfinite(plot.vertical_at)) {
        reference_line(areas.lower, plot.vertical_at, true);
    }

    Span x;
    Span upper;
    Span lower;
    // The asked positions count towards the ranges, so their lines stay in view even away from
    // every curve.
    x.add(plot.vertical_at);
    upper.add(plot.horizontal_at);
    for (std::size_t i = 0; i < plot.curves.size(); ++i) {
        const StackedCurve& c = plot.curves[i];
        QCPCurve* u = curve_on(areas.upper, c.x, c.upper);
        u->setPen(line_pen(colour_of(i), 2.5));
        u->setName(c.legend);
        QCPCurve* l = curve_on(areas.lower, c.x, c.lower);
        l->setPen(line_pen(colour_of(i), 2.5));
        // Only the upper curve carries the name, so each candidate has one legend row.
        l->removeFromLegend();
        for (std::size_t k = 0; k < c.x.size(); ++k) {
            x.add(c.x[k]);
            upper.add(c.upper[k]);
            lower.add(c.lower[k]);
        }
        x.add(c.mark_x);
        upper.add(c.mark_upper);
        lower.add(c.mark_lower);
    }
    // The marks above every curve: each candidate's in its colour, then the red one.
    for (std::size_t i = 0; i < plot.curves.size(); ++i) {
        const StackedCurve& c = plot.curves[i];
        // Each area tests its own value, so a candidate can be marked in one area and not in the
        // other.
        if (std::isfinite(c.mark_lower)) {
            marker_on(areas.lower, c.mark_x, c.mark_lower, dot(colour_of(i)));
        }
    }
    for (std::size_t i = 0; i < plot.curves.size(); ++i) {
        const StackedCurve& c = plot.curves[i];
        if (std::isfinite(c.mark_upper)) {
            marker_on(areas.upper, c.mark_x, c.mark_upper, dot(colour_of(i)));
        }
    }
    if (plot.red_mark) {
        marker_on(areas.upper, plot.vertical_at, plot.horizontal_at, dot(indian_red));
    }
    // The spans are complete only after the loop over the curves, so no range can be set earlier.
    x.fit(areas.upper->axis(QCPAxis::atBottom), areas.upper->axis(QCPAxis::atTop));
    x.fit(areas.lower->axis(QCPAxis::atBottom), areas.lower->axis(QCPAxis::atTop));
    upper.fit(areas.upper->axis(QCPAxis::atLeft), areas.upper->axis(QCPAxis::atRight));
    lower.fit(areas.lower->axis(QCPAxis::atLeft), areas.lower->axis(QCPAxis::atRight));
    const AxisSizes sizes{.label = 18.0,
                          .tick_label = 12.0,
                          .label_padding = 8.0,
                          .tick_length = 10.0,
                          .tick_label_padding = 6.0};
    style_axis_rect(areas.upper, sizes, plot.x_label, plot.upper_label);
    style_axis_rect(areas.lower, sizes, plot.x_label, plot.lower_label);

    QCPLegend* legend = fig.legend;
    // The legend outlives a rebuild, so its visibility and corner are set every time, whatever the
    // previous plot chose.
    legend->setVisible(!plot.curves.empty());
    legend->setFont(sans_serif_font(11.0, false));
    legend->setTextColor(plot_grey);
    legend->setBrush(QColor(darkest_grey.red(), darkest_grey.green(), darkest_grey.blue(), 220));
    legend->setBorderPen(Qt::NoPen);
    legend->setIconSize(whole_pixels(24.0), whole_pixels(10.0));
    QCPLayoutInset* inset = areas.upper->insetLayout();
    inset->setInsetPlacement(0, QCPLayoutInset::ipBorderAligned);
    inset->setInsetAlignment(0, plot.legend_corner);

    // Painting at once also brings the layout up to date, so the returned areas already have their
    // final rectangles.
    fig.replot(QCustomPlot::rpImmediateRefresh);
    return areas;
}

}  // namespace quorrin
