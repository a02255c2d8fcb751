#include "plots/plot_items.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plots/figure_canvas.h"
#include "plots/plot_style.h"

namespace quorrin {

using namespace plot_style;

double drawable(double v) {
    return std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

namespace {

bool is_point(const QPointF& p) {
    return !std::isnan(p.x()) && !std::isnan(p.y());
}

// Whether a painter strokes the lines of one drawLines call each on its own, exactly as it
// strokes them one call at a time: the raster engine does for an antialiased solid pen with
// a flat or square cap under a transform without shear or uneven scale (it rasterizes each
// line by itself); otherwise it may stroke several lines as one outline.
bool strokes_lines_alone(const QCPPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    const QTransform& t = painter.transform();
    const Qt::PenCapStyle cap = painter.pen().capStyle();
    return engine != nullptr && engine->type() == QPaintEngine::Raster && painter.antialiasing() &&
           (cap == Qt::FlatCap || cap == Qt::SquareCap) &&
           (t.type() <= QTransform::TxTranslate ||
            (t.type() == QTransform::TxScale && t.m11() == t.m22()));
}

// Strokes the line through the points segment by segment as QCustomPlot's fast polylines do
// (a segment between two points; a NaN point leaves a gap), in one call instead of one call
// per segment.
void stroke_segments(QCPPainter* painter, const QVector<QPointF>& points) {
    QVector<QLineF> segments;
    segments.reserve(points.size());
    int i = 0;
    while (i < points.size() && !is_point(points[i])) {
        ++i;
    }
    bool after_gap = false;
    for (++i; i < points.size(); ++i) {
        if (!is_point(points[i])) {
            after_gap = true;
        } else if (after_gap) {
            after_gap = false;
        } else {
            segments.append(QLineF(points[i - 1], points[i]));
        }
    }
    painter->drawLines(segments);
}

}  // namespace

void PlotCurve::drawCurveLine(QCPPainter* painter, const QVector<QPointF>& lines) const {
    const auto* canvas = qobject_cast<const FigureCanvas*>(mParentPlot);
    const QRegion* part = canvas != nullptr ? canvas->partial_paint() : nullptr;
    // The conditions under which QCustomPlot strokes segment by segment; otherwise it strokes
    // one polyline, whose joins tie every segment to its neighbours.
    const bool by_segment = mParentPlot->plottingHints().testFlag(QCP::phFastPolylines) &&
                            painter->pen().style() == Qt::SolidLine &&
                            !painter->modes().testFlag(QCPPainter::pmVectorized) &&
                            !painter->modes().testFlag(QCPPainter::pmNoCaching);
    if (!by_segment) {
        QCPCurve::drawCurveLine(painter, lines);
        return;
    }
    if (part == nullptr) {
        draw_segments(painter, lines);
        return;
    }
    // A segment is stroked when both its ends are points; NaN between two kept segments
    // that do not join keeps QCustomPlot from stroking the one left out between them. The
    // margin holds the pen's half width, its square cap and the antialiased edge.
    const double margin = painter->pen().widthF() + 2.0;
    const QRect bounds = part->boundingRect();
    QVector<QPointF> kept;
    int last_kept = -2;
    for (int i = 1; i < lines.size(); ++i) {
        const QPointF& a = lines[i - 1];
        const QPointF& b = lines[i];
        if (!is_point(a) || !is_point(b)) {
            continue;
        }
        const QRectF reach = QRectF(a, b).normalized().adjusted(-margin, -margin, margin, margin);
        if (!reach.intersects(QRectF(bounds)) ||
            !part->intersects(reach.intersected(QRectF(bounds)).toAlignedRect())) {
            continue;
        }
        if (last_kept != i - 1) {
            if (!kept.isEmpty()) {
                kept.append(QPointF(std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::quiet_NaN()));
            }
            kept.append(a);
        }
        kept.append(b);
        last_kept = i;
    }
    draw_segments(painter, kept);
}

void PlotCurve::draw_segments(QCPPainter* painter, const QVector<QPointF>& points) const {
    // As QCPCurve::drawCurveLine: nothing for an invisible pen, the curve's antialiasing.
    if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0) {
        return;
    }
    applyDefaultAntialiasingHint(painter);
    if (strokes_lines_alone(*painter)) {
        stroke_segments(painter, points);
    } else {
        QCPCurve::drawCurveLine(painter, points);
    }
}

QCPCurve* add_curve(QCustomPlot* fig, const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = std::min(x.size(), y.size());
    QVector<QCPCurveData> data;
    data.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i) {
        data.append(QCPCurveData(static_cast<double>(i), drawable(x[i]), drawable(y[i])));
    }
    auto* curve = new PlotCurve(fig->xAxis, fig->yAxis);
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
            end->setCoords(drawable(at), i);
        } else {
            end->setTypeX(QCPItemPosition::ptAxisRectRatio);
            end->setTypeY(QCPItemPosition::ptPlotCoords);
            end->setCoords(i, drawable(at));
        }
    }
}

}  // namespace quorrin
