#include "plots/design_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/number_text.h"
#include "plots/plot_file.h"
#include "plots/plot_items.h"
#include "plots/plot_style.h"
#include "plots/thrust_plots.h"

namespace quorrin {

using namespace plot_style;

namespace {

const QString efficiency_label = QStringLiteral("Efficiency (%)");

// The smallest and largest finite values seen.
struct Span {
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
        if (!(low <= high)) {
            set_axis_range(axis, frame, 0.0, 1.0);
            return;
        }
        const double pad = high > low ? 0.05 * (high - low) : std::max(0.05 * std::abs(low), 0.5);
        set_axis_range(axis, frame, low - pad, high + pad);
    }
};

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

QCPCurve* marker_on(QCPAxisRect* rect, double x, double y, const QCPScatterStyle& style) {
    QCPCurve* marker = curve_on(rect, {x}, {y});
    marker->setLineStyle(QCPCurve::lsNone);
    marker->setScatterStyle(style);
    marker->removeFromLegend();
    return marker;
}

// A blue line across the whole area at an airspeed (vertical) or a value (horizontal).
void reference_line(QCPAxisRect* rect, double at, bool vertical) {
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

QString legend_text(const DesignPlotCandidate& c) {
    return QString::fromStdString(c.name) + QStringLiteral("  ") +
           QString::fromStdString(whole_text(std::round(c.rpm))) + QStringLiteral(" RPM  ") +
           QString::fromStdString(double_text(round3(c.efficiency * 100))) + QStringLiteral(" %");
}

}  // namespace

std::vector<DesignPlotCandidate> design_plot_candidates(const selection::Answer& answer) {
    std::vector<DesignPlotCandidate> out;
    for (const selection::Candidate& c : answer.candidates()) {
        DesignPlotCandidate d;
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
    fig.resize(width, height);
    fig.setBackground(QBrush(dark_grey));
    fig.setPlottingHint(QCP::phFastPolylines, true);

    DesignPlotAreas areas;
    areas.thrust = fig.axisRect();
    areas.efficiency = new QCPAxisRect(&fig);
    fig.plotLayout()->addElement(1, 0, areas.efficiency);
    // The thrust plot takes more of the height; the left edges line up.
    fig.plotLayout()->setRowStretchFactors({3.0, 2.0});
    fig.plotLayout()->setRowSpacing(whole_pixels(6.0));
    auto* group = new QCPMarginGroup(&fig);
    for (QCPAxisRect* rect : {areas.thrust, areas.efficiency}) {
        rect->setBackground(QBrush(darkest_grey));
        rect->setMarginGroup(QCP::msLeft | QCP::msRight, group);
        for (QCPAxis* axis : rect->axes()) {
            axis->grid()->setVisible(false);
            axis->grid()->setSubGridVisible(false);
        }
    }

    // The reference lines first, under every curve and marker.
    reference_line(areas.thrust, point.velocity, true);
    reference_line(areas.thrust, point.thrust, false);
    reference_line(areas.efficiency, point.velocity, true);

    Span airspeed;
    Span thrust;
    Span efficiency;
    airspeed.add(point.velocity);
    thrust.add(point.thrust);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const DesignPlotCandidate& c = candidates[i];
        const QColor colour{
            static_cast<QRgb>(ranking_curve_colours[i % ranking_curve_colours.size()])};
        QCPCurve* t = curve_on(areas.thrust, c.curve.velocity, c.curve.thrust);
        t->setPen(line_pen(colour, 2.5));
        t->setName(legend_text(c));
        std::vector<double> percent;
        for (const double e : c.curve.efficiency) {
            percent.push_back(e * 100);
        }
        QCPCurve* e = curve_on(areas.efficiency, c.curve.velocity, percent);
        e->setPen(line_pen(colour, 2.5));
        e->removeFromLegend();
        for (std::size_t k = 0; k < c.curve.velocity.size(); ++k) {
            airspeed.add(c.curve.velocity[k]);
            thrust.add(c.curve.thrust[k]);
            efficiency.add(percent[k]);
        }
        efficiency.add(c.efficiency * 100);
    }
    // The operating points above every curve: each candidate's efficiency in its colour,
    // and the one design point of the thrust plot as in the window's full plot.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const QColor colour{
            static_cast<QRgb>(ranking_curve_colours[i % ranking_curve_colours.size()])};
        marker_on(areas.efficiency, point.velocity, candidates[i].efficiency * 100,
                  QCPScatterStyle(QCPScatterStyle::ssCircle, line_pen(colour, 1.0), QBrush(colour),
                                  points_to_pixels(6.0)));
    }
    marker_on(areas.thrust, point.velocity, point.thrust,
              QCPScatterStyle(QCPScatterStyle::ssCircle, line_pen(indian_red, 1.0),
                              QBrush(indian_red), points_to_pixels(6.0)));
    airspeed.fit(areas.thrust->axis(QCPAxis::atBottom), areas.thrust->axis(QCPAxis::atTop));
    airspeed.fit(areas.efficiency->axis(QCPAxis::atBottom), areas.efficiency->axis(QCPAxis::atTop));
    thrust.fit(areas.thrust->axis(QCPAxis::atLeft), areas.thrust->axis(QCPAxis::atRight));
    efficiency.fit(areas.efficiency->axis(QCPAxis::atLeft),
                   areas.efficiency->axis(QCPAxis::atRight));
    const AxisSizes sizes{.label = 18.0,
                          .tick_label = 12.0,
                          .label_padding = 8.0,
                          .tick_length = 10.0,
                          .tick_label_padding = 6.0};
    style_axis_rect(areas.thrust, sizes, airspeed_label, thrust_label);
    style_axis_rect(areas.efficiency, sizes, airspeed_label, efficiency_label);

    QCPLegend* legend = fig.legend;
    legend->setVisible(!candidates.empty());
    legend->setFont(sans_serif_font(11.0, false));
    legend->setTextColor(plot_grey);
    legend->setBrush(QColor(darkest_grey.red(), darkest_grey.green(), darkest_grey.blue(), 220));
    legend->setBorderPen(Qt::NoPen);
    legend->setIconSize(whole_pixels(24.0), whole_pixels(10.0));
    QCPLayoutInset* inset = areas.thrust->insetLayout();
    inset->setInsetPlacement(0, QCPLayoutInset::ipBorderAligned);
    // Thrust falls with airspeed, so the top right corner is the one curves leave free.
    inset->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);

    fig.replot(QCustomPlot::rpImmediateRefresh);
    return areas;
}

void save_design_plot(const std::filesystem::path& file, PlotFormat format, int width, int height,
                      const DesignPoint& point, const std::vector<DesignPlotCandidate>& candidates,
                      const OutputRules& rules) {
    QCustomPlot fig;
    build_design_plot(fig, width, height, point, candidates);
    save_figure(fig, file, format, width, height, rules);
}

}  // namespace quorrin
