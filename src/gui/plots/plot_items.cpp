/*
 * Adds curves, single-point markers and straight reference lines to a QCustomPlot figure.
 * Coordinates first pass through one filter that turns infinities into NaN, which QCustomPlot
 * treats as a gap in a curve. A marker is a curve of one point, so it takes the same path.
 */
#include "gui/plots/plot_items.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/plots/plot_style.h"

namespace quorrin {

using namespace plot_style;

double drawable(double v) {
    return std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

QCPCurve* add_curve(QCustomPlot* fig, const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = std::min(x.size(), y.size());
    QVector<QCPCurveData> data;
    data.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i) {
        // The index is the curve parameter, so points are joined in row order even where x runs
        // backwards. It only rises, which lets the data be handed over as already sorted.
        data.append(QCPCurveData(static_cast<double>(i), drawable(x[i]), drawable(y[i])));
    }
    auto* curve = new QCPCurve(fig->xAxis, fig->yAxis);
    curve->data()->set(data, true);
    return curve;
}

QCPCurve* add_marker(QCustomPlot* fig, double x, double y, const QCPScatterStyle& style) {
    auto* marker = add_curve(fig, {x}, {y});
    marker->setLineStyle(QCPCurve::lsNone);
    marker->setScatterStyle(style);
    return marker;
}

void add_reference_line(QCustomPlot* fig, double at, bool vertical) {
    auto* line = new QCPItemStraightLine(fig);
    line->setPen(line_pen(accent_blue, 3.0));
    line->setVisible(std::isfinite(at));
    QCPItemPosition* ends[] = {line->point1, line->point2};
    for (int i = 0; i < 2; ++i) {
        QCPItemPosition* end = ends[i];
        if (vertical) {
            end->setTypeX(QCPItemPosition::ptPlotCoords);
            end->setTypeY(QCPItemPosition::ptAxisRectRatio);
            // Ratios 0 and 1 across the axis rect fix the direction whatever the axis range.
            end->setCoords(drawable(at), i);
        } else {
            end->setTypeX(QCPItemPosition::ptAxisRectRatio);
            end->setTypeY(QCPItemPosition::ptPlotCoords);
            end->setCoords(i, drawable(at));
        }
    }
}

}  // namespace quorrin
