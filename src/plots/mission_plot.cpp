/*
 * Draws how candidates spend energy and power over a mission's phases. mission_plot_of copies the
 * rows to show out of the answer into plain lists, build_mission_plot draws them as stacked bars
 * above and stepped curves below, and save_mission_plot does that on a figure of its own before
 * writing it. The lists are tied together by index: entry k of a candidate's energy and power
 * belongs to phase k, and a candidate's place gives its number on the bar axis, its colour and its
 * legend entry.
 */
#include "plots/mission_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plots/plot_items.h"
#include "plots/plot_style.h"
#include "plots/ranking_plot.h"
#include "plots/thrust_plots.h"

namespace quorrin {

using namespace plot_style;

namespace {

// The phases' colours: the candidates' colours again (a phase is not a candidate, but the
// palette is the plots' own), lighter for the phases beyond them.
QColor phase_colour(std::size_t k) {
    // The index wraps round the palette: with a palette of 5, phase 5 would get colour 0 made
    // lighter. From twice the palette's size on, the lighter colours repeat.
    const QColor c{static_cast<QRgb>(ranking_curve_colours[k % ranking_curve_colours.size()])};
    return k < ranking_curve_colours.size() ? c : c.lighter(140);
}

QColor candidate_colour(std::size_t i) {
    return QColor{static_cast<QRgb>(ranking_curve_colours[i % ranking_curve_colours.size()])};
}

// Index 0 is the first element of the rect's inset layout, so the legend must already be placed
// there, as the figure's own legend is in its first axis rect.
void style_legend(QCPLegend* legend, QCPAxisRect* rect, bool visible) {
    legend->setVisible(visible);
    legend->setFont(sans_serif_font(11.0, false));
    legend->setTextColor(plot_grey);
    legend->setBrush(QColor(darkest_grey.red(), darkest_grey.green(), darkest_grey.blue(), 220));
    legend->setBorderPen(Qt::NoPen);
    legend->setIconSize(whole_pixels(24.0), whole_pixels(10.0));
    QCPLayoutInset* inset = rect->insetLayout();
    inset->setInsetPlacement(0, QCPLayoutInset::ipBorderAligned);
    inset->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
}

}  // namespace

MissionPlot mission_plot_of(const selection::Answer& answer) {
    MissionPlot plot;
    // Any other order gives an empty plot, and the answer's missions are not asked for.
    if (answer.order() != selection::Order::mission) {
        return plot;
    }
    const MissionRanking& missions = answer.missions();
    for (const MissionPhase& phase : missions.mission().phases) {
        plot.phases.push_back(phase.name);
        plot.durations.push_back(phase.duration);
    }
    const std::size_t rows =
        std::min({answer.query().shown, answer.size(), selection::most_candidates});
    for (std::size_t i = 0; i < rows; ++i) {
        // Two kinds of index are in use here: i is the row in ranked order, which answer.motor
        // takes, and c is the entry that row stands for, which the mission ranking's propeller and
        // phase take.
        const std::uint32_t c = missions.order()[i];
        MissionPlotCandidate candidate;
        candidate.name = answer.catalogue().names[missions.propeller(c)];
        if (const Motor* motor = answer.motor(i); motor && answer.query().drive.motor_list) {
            candidate.name += " + " + motor->name;
        }
        for (std::size_t k = 0; k < missions.phases(); ++k) {
            // Results are stored even when they are not finite, so that k keeps matching the
            // phase; the drawing deals with them.
            const PhaseResult r = missions.phase(c, k);
            candidate.energy.push_back(r.energy);
            candidate.power.push_back(r.power);
        }
        plot.candidates.push_back(std::move(candidate));
    }
    return plot;
}

// Expects a figure not built on before: the second axis rect, the bars and the curves are added
// without removing earlier ones.
void build_mission_plot(QCustomPlot& fig, int width, int height, const MissionPlot& plot) {
    fig.resize(width, height);
    fig.setBackground(QBrush(dark_grey));
    QCPAxisRect* bars_rect = fig.axisRect();
    auto* power_rect = new QCPAxisRect(&fig);
    fig.plotLayout()->addElement(1, 0, power_rect);
    fig.plotLayout()->setRowStretchFactors({1.0, 1.0});
    fig.plotLayout()->setRowSpacing(whole_pixels(6.0));
    auto* group = new QCPMarginGroup(&fig);
    for (QCPAxisRect* rect : {bars_rect, power_rect}) {
        rect->setBackground(QBrush(darkest_grey));
        // The shared margin group gives both rects the same left and right margins, so their sides
        // line up even when their tick labels differ in width.
        rect->setMarginGroup(QCP::msLeft | QCP::msRight, group);
        for (QCPAxis* axis : rect->axes()) {
            axis->grid()->setVisible(false);
            axis->grid()->setSubGridVisible(false);
        }
    }

    // Energy: one stacked bar a candidate, one layer a phase.
    const std::size_t n = plot.candidates.size();
    QVector<double> positions;
    QSharedPointer<QCPAxisTickerText> names(new QCPAxisTickerText);
    for (std::size_t i = 0; i < n; ++i) {
        positions.push_back(static_cast<double>(i + 1));
        names->addTick(static_cast<double>(i + 1), QString::number(i + 1));
    }
    double highest = 0;
    QCPBars* below = nullptr;
    for (std::size_t k = 0; k < plot.phases.size(); ++k) {
        auto* bars =
            new QCPBars(bars_rect->axis(QCPAxis::atBottom), bars_rect->axis(QCPAxis::atLeft));
        bars->setName(QString::fromStdString(plot.phases[k]));
        bars->setPen(Qt::NoPen);
        bars->setBrush(phase_colour(k));
        bars->setWidth(0.6);
        QVector<double> values;
        for (const MissionPlotCandidate& c : plot.candidates) {
            // A missing or non-finite energy becomes 0: each layer keeps one value per position,
            // and the layers above still stack on a number.
            const double e = k < c.energy.size() ? c.energy[k] : 0.0;
            values.push_back(std::isfinite(e) ? e : 0.0);
        }
        bars->setData(positions, values);
        // Each phase stands on the one before it: energies of 2 and 3 Wh give layers from 0 to 2
        // and from 2 to 5.
        if (below != nullptr) {
            bars->moveAbove(below);
        }
        below = bars;
    }
    for (const MissionPlotCandidate& c : plot.candidates) {
        double sum = 0;
        for (const double e : c.energy) {
            // Skips the same values as the bars do, so the highest sum is the height of the
            // tallest stack.
            sum += std::isfinite(e) ? e : 0.0;
        }
        highest = std::max(highest, sum);
    }
    bars_rect->axis(QCPAxis::atBottom)->setTicker(names);
    // Bars 0.6 wide at 1 to n reach from 0.7 to n + 0.3, which leaves 0.3 free at either end.
    set_axis_range(bars_rect->axis(QCPAxis::atBottom), bars_rect->axis(QCPAxis::atTop), 0.4,
                   static_cast<double>(n) + 0.6);
    set_axis_range(bars_rect->axis(QCPAxis::atLeft), bars_rect->axis(QCPAxis::atRight), 0.0,
                   highest > 0 ? highest * 1.35 : 1.0);

    // Power against the mission's time: a level a phase.
    double total = 0;
    for (const double d : plot.durations) {
        total += d;
    }
    double most_power = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const MissionPlotCandidate& c = plot.candidates[i];
        QVector<double> t;
        QVector<double> p;
        double at = 0;
        // Two points a phase make a level: durations 10 and 20 with powers 50 and 80 give (0, 50),
        // (10, 50), (10, 80), (30, 80). A NaN power leaves a gap, but time still advances, so
        // later phases keep their place.
        for (std::size_t k = 0; k < plot.durations.size() && k < c.power.size(); ++k) {
            const double w =
                std::isfinite(c.power[k]) ? c.power[k] : std::numeric_limits<double>::quiet_NaN();
            t.push_back(at);
            p.push_back(w);
            at += plot.durations[k];
            t.push_back(at);
            p.push_back(w);
            if (std::isfinite(w)) {
                most_power = std::max(most_power, w);
            }
        }
        // A curve joins its points in the order given, which keeps the upright steps where two
        // points share one time.
        auto* curve =
            new PlotCurve(power_rect->axis(QCPAxis::atBottom), power_rect->axis(QCPAxis::atLeft));
        curve->setData(t, p);
        curve->setPen(line_pen(candidate_colour(i), 2.5));
        curve->setName(QString::number(i + 1) + QStringLiteral("  ") +
                       QString::fromStdString(c.name));
    }
    set_axis_range(power_rect->axis(QCPAxis::atBottom), power_rect->axis(QCPAxis::atTop), 0.0,
                   total > 0 ? total : 1.0);
    set_axis_range(power_rect->axis(QCPAxis::atLeft), power_rect->axis(QCPAxis::atRight), 0.0,
                   most_power > 0 ? most_power * 1.1 : 1.0);

    const AxisSizes sizes{.label = 18.0,
                          .tick_label = 12.0,
                          .label_padding = 8.0,
                          .tick_length = 10.0,
                          .tick_label_padding = 6.0};
    style_axis_rect(bars_rect, sizes, QStringLiteral("Candidate"), QStringLiteral("Energy (Wh)"));
    style_axis_rect(power_rect, sizes, QStringLiteral("Mission time (s)"),
                    QStringLiteral("Power (W)"));

    // The phases' legend over the bars, the candidates' beside the power.
    style_legend(fig.legend, bars_rect, !plot.phases.empty());
    // By default a plottable enters the figure's legend when it is created, so the curves are
    // taken out again and only the phases' bars stay.
    for (int i = fig.plottableCount() - 1; i >= 0; --i) {
        if (qobject_cast<QCPCurve*>(fig.plottable(i)) != nullptr) {
            fig.plottable(i)->removeFromLegend(fig.legend);
        }
    }
    auto* candidates = new QCPLegend;
    // The legend must be in the layout first: that is what ties it to the figure, and both
    // setLayer and addToLegend need the tie.
    power_rect->insetLayout()->addElement(candidates, Qt::AlignTop | Qt::AlignRight);
    candidates->setLayer(QStringLiteral("legend"));
    for (int i = 0; i < fig.plottableCount(); ++i) {
        if (qobject_cast<QCPCurve*>(fig.plottable(i)) != nullptr) {
            fig.plottable(i)->addToLegend(candidates);
        }
    }
    candidates->setVisible(n > 0);
    candidates->setFont(sans_serif_font(11.0, false));
    candidates->setTextColor(plot_grey);
    candidates->setBrush(
        QColor(darkest_grey.red(), darkest_grey.green(), darkest_grey.blue(), 220));
    candidates->setBorderPen(Qt::NoPen);
    candidates->setIconSize(whole_pixels(24.0), whole_pixels(10.0));

    fig.replot(QCustomPlot::rpImmediateRefresh);
}

void save_mission_plot(const std::filesystem::path& file, PlotFormat format, int width, int height,
                       const MissionPlot& plot, const OutputRules& rules) {
    QCustomPlot fig;
    build_mission_plot(fig, width, height, plot);
    save_figure(fig, file, format, width, height, rules);
}

}  // namespace quorrin
