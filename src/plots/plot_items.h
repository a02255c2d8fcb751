#pragma once

// The elements both kinds of thrust-airspeed plot are built from: curves in block row order,
// single markers and infinite reference lines, all safe with values QCustomPlot cannot place.

#include <qcustomplot.h>

#include <vector>

namespace quorrin {

// A value QCustomPlot can place, or NaN: infinities become NaN because QCustomPlot drops
// the whole rest of a line after an infinite point instead of leaving a gap.
double drawable(double v);

// A curve that, while its canvas paints only a part of itself, strokes only the segments of
// its line that reach into that part. QCustomPlot strokes each segment of a solid line on its
// own (fast polylines), so the pixels inside the part are the same either way. Where the
// painter strokes lines one by one anyway, the segments go to it in one call.
class PlotCurve : public QCPCurve {
  public:
    using QCPCurve::QCPCurve;

  protected:
    void drawCurveLine(QCPPainter* painter, const QVector<QPointF>& lines) const override;

  private:
    // The segments of the line through the points, as QCustomPlot strokes them.
    void draw_segments(QCPPainter* painter, const QVector<QPointF>& points) const;
};

// A plottable joined in array order: QCPCurve keeps the data order (its parameter is the
// index), where QCPGraph would sort the points by airspeed.
QCPCurve* add_curve(QCustomPlot* fig, const std::vector<double>& x, const std::vector<double>& y);

// One marker at one point, no line.
QCPCurve* add_marker(QCustomPlot* fig, double x, double y, const QCPScatterStyle& style);

// A blue reference line at the given airspeed (vertical) or thrust (horizontal), spanning
// the plot area's edges along the other axis, so it stays a proper line whatever the other
// axis' range. Hidden when its position is not finite.
void add_reference_line(QCustomPlot* fig, double at, bool vertical);

}  // namespace quorrin
