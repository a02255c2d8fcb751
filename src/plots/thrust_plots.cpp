#include "plots/thrust_plots.h"

#include <QFont>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/errors.h"
#include "core/geometry.h"
#include "core/match_window.h"
#include "plots/figure_canvas.h"
#include "plots/plot_items.h"
#include "plots/plot_style.h"

namespace quorrin {

namespace {

using namespace plot_style;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

void add_design_marker(FigureCanvas* fig, const OperatingState& s) {
    add_marker(fig, s.V_design, s.T_design,
               QCPScatterStyle(QCPScatterStyle::ssCircle, line_pen(indian_red, 1.0),
                               QBrush(indian_red), points_to_pixels(2.0)));
}

void add_closest_cross(FigureCanvas* fig, double closest_V, double closest_T) {
    QPen pen = line_pen(indian_red, 5.0);
    pen.setCapStyle(Qt::FlatCap);
    add_marker(fig, closest_V, closest_T,
               QCPScatterStyle(QCPScatterStyle::ssCross, pen, Qt::NoBrush, points_to_pixels(15.0)));
}

QCPCurve* add_thrust_curve(FigureCanvas* fig, const OperatingState& s) {
    QCPCurve* curve = add_curve(fig, s.VELOCITY, s.T);
    curve->setPen(line_pen(plot_grey, 3.0));
    curve->setBrush(Qt::NoBrush);
    curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    return curve;
}

void add_zoom_outline(FigureCanvas* fig, const OperatingState& s) {
    auto* outline = new QCPItemRect(fig);
    outline->setLayer(fig->outline_layer());
    outline->setPen(line_pen(light_salmon, 2.0));
    outline->setBrush(Qt::NoBrush);
    const double left = s.V_design - zoom_window.velocity;
    const double bottom = s.T_design - zoom_window.thrust;
    const double right = left + 2 * zoom_window.velocity;
    const double top = bottom + 2 * zoom_window.thrust;
    outline->topLeft->setCoords(drawable(left), drawable(top));
    outline->bottomRight->setCoords(drawable(right), drawable(bottom));
    outline->setVisible(std::isfinite(left) && std::isfinite(right) && std::isfinite(bottom) &&
                        std::isfinite(top));
}

}  // namespace

void set_axis_range(QCPAxis* axis, QCPAxis* frame_axis, double from, double to) {
    const AxisLimits limits = axis_limits(from, to);
    axis->setRangeReversed(limits.reversed);
    axis->setRange(limits.lower, limits.upper);
    frame_axis->setRangeReversed(limits.reversed);
    frame_axis->setRange(limits.lower, limits.upper);
}

void style_axes(QCustomPlot* fig, const AxisSizes& sizes) {
    style_axis_rect(fig->axisRect(), sizes, airspeed_label, thrust_label);
}

void style_axis_rect(QCPAxisRect* rect, const AxisSizes& sizes, const QString& x_label,
                     const QString& y_label) {
    const QFont label_font = sans_serif_font(sizes.label, true);
    const QFont tick_font = sans_serif_font(sizes.tick_label, false);
    const QPen frame_pen = line_pen(plot_grey, 3.0);
    QPen tick_pen = frame_pen;
    tick_pen.setCapStyle(Qt::FlatCap);

    QCPAxis* const x = rect->axis(QCPAxis::atBottom);
    QCPAxis* const y = rect->axis(QCPAxis::atLeft);
    y->setLabel(y_label);
    x->setLabel(x_label);
    for (QCPAxis* axis : {x, y}) {
        axis->setVisible(true);
        axis->setLabelFont(label_font);
        axis->setLabelPadding(whole_pixels(sizes.label_padding));
        axis->setLabelColor(plot_grey);
        axis->setTicks(true);
        axis->setTickLabels(true);
        axis->setSubTicks(false);
        axis->setTickLengthIn(0);
        axis->setTickLengthOut(whole_pixels(sizes.tick_length));
        axis->setTickPen(tick_pen);
        axis->setTickLabelFont(tick_font);
        axis->setTickLabelColor(plot_grey);
        axis->setTickLabelPadding(whole_pixels(sizes.tick_label_padding));
        axis->setBasePen(frame_pen);
    }
    // The top and right axes serve only as frame lines.
    for (QCPAxis* axis : {rect->axis(QCPAxis::atTop), rect->axis(QCPAxis::atRight)}) {
        axis->setVisible(true);
        axis->setLabel(QString());
        axis->setTicks(false);
        axis->setTickLabels(false);
        axis->setSubTicks(false);
        axis->setBasePen(frame_pen);
    }
}

double largest_finite(const std::vector<double>& values) {
    double largest = nan;
    for (double v : values) {
        if (std::isfinite(v) && !(v <= largest)) {
            largest = v;
        }
    }
    return largest;
}

AxisLimits axis_limits(double from, double to) {
    if (!std::isfinite(from) || !std::isfinite(to)) {
        throw ValueError("axis limit is not a finite number: " + std::to_string(from) + " to " +
                         std::to_string(to));
    }
    from = std::clamp(from, -max_axis_limit, max_axis_limit);
    to = std::clamp(to, -max_axis_limit, max_axis_limit);
    AxisLimits limits;
    limits.reversed = to < from;
    limits.lower = std::min(from, to);
    limits.upper = std::max(from, to);
    // A limit so close to 0 against the other that their ratio overflows is 0 to any eye.
    if (limits.lower > 0 && std::isinf(limits.upper / limits.lower)) {
        limits.lower = 0;
    }
    if (limits.upper < 0 && std::isinf(limits.lower / limits.upper)) {
        limits.upper = 0;
    }
    if (!QCPRange::validRange(limits.lower, limits.upper)) {
        // Equal or indistinguishably close limits: widen around their middle.
        const double middle = limits.lower / 2 + limits.upper / 2;
        const double half = 0.05 * std::abs(middle);
        limits.reversed = false;
        limits.lower = middle - half;
        limits.upper = middle + half;
        if (!QCPRange::validRange(limits.lower, limits.upper)) {
            limits.lower = middle - 1;
            limits.upper = middle + 1;
        }
    }
    return limits;
}

void draw_first_figure(FigureCanvas* fig, bool white_horizontal_label) {
    const QFont label_font = sans_serif_font(16.0, false);
    fig->yAxis->setLabel(thrust_label);
    fig->xAxis->setLabel(airspeed_label);
    for (QCPAxis* axis : {fig->xAxis, fig->yAxis}) {
        axis->setLabelFont(label_font);
        axis->setLabelColor(Qt::black);
    }
    if (white_horizontal_label) {
        fig->xAxis->setLabelColor(Qt::white);
    }
}

namespace {

void remove_elements(FigureCanvas* fig) {
    fig->clearPlottables();
    fig->clearItems();
    fig->xAxis->setLabel(QString());
    fig->yAxis->setLabel(QString());
}

bool valid_limits(double from, double to) {
    try {
        axis_limits(from, to);
        return true;
    } catch (const ValueError&) {
        return false;
    }
}

}  // namespace

void clear_plot(FigureCanvas* fig) {
    // The canvas goes on showing its picture until it is redrawn.
    fig->freeze();
    remove_elements(fig);
}

namespace {

// Where the full plot's axis ends: at the curve's largest finite value; without a curve (a
// propeller measured at airspeed 0 only) at the far side of the zoom window, so that the
// design point, its lines and the window outline stay in view.
double full_plot_top(const std::vector<double>& curve, double design, bool airspeed) {
    if (!curve.empty()) {
        return largest_finite(curve);
    }
    return design + (airspeed ? zoom_window.velocity : zoom_window.thrust);
}

// The full plot's elements, ranges and style, without repainting.
void build_full_plot(FigureCanvas* fig, const OperatingState& s, double closest_V,
                     double closest_T) {
    add_design_marker(fig, s);
    add_thrust_curve(fig, s);
    add_reference_line(fig, s.V_design, true);
    add_reference_line(fig, s.T_design, false);
    add_zoom_outline(fig, s);
    add_closest_cross(fig, closest_V, closest_T);

    set_axis_range(fig->xAxis, fig->xAxis2, 0.0, full_plot_top(s.VELOCITY, s.V_design, true));
    set_axis_range(fig->yAxis, fig->yAxis2, 0.0, full_plot_top(s.T, s.T_design, false));

    style_axes(fig, AxisSizes{});
}

// The zoom plot's elements, ranges and style, without repainting.
void build_zoom_plot(FigureCanvas* fig, const OperatingState& s, double closest_V,
                     double closest_T) {
    add_reference_line(fig, s.V_design, true);
    add_reference_line(fig, s.T_design, false);
    QCPCurve* curve = add_thrust_curve(fig, s);
    curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, line_pen(plot_grey, 1.0),
                                           QBrush(plot_grey), points_to_pixels(6.0)));
    add_closest_cross(fig, closest_V, closest_T);

    set_axis_range(fig->xAxis, fig->xAxis2, s.V_design - zoom_window.velocity,
                   s.V_design + zoom_window.velocity);
    set_axis_range(fig->yAxis, fig->yAxis2, s.T_design - zoom_window.thrust,
                   s.T_design + zoom_window.thrust);

    style_axes(fig, AxisSizes{});
}

// The canvas area of a box of the given half sizes around a point in plot coordinates, or
// nothing when the point has no finite pixel position.
QRegion box_around(const FigureCanvas* fig, double v, double t, double half_width,
                   double half_height) {
    const double x = fig->xAxis->coordToPixel(v);
    const double y = fig->yAxis->coordToPixel(t);
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return {};
    }
    const QRectF box(x - half_width, y - half_height, 2 * half_width, 2 * half_height);
    return box.intersected(QRectF(fig->rect())).toAlignedRect();
}

// Where the plot area's items and plottables can draw: the plot area, which clips them (moved
// up a pixel, as QCPLayer does), with a pixel more all round.
QRect plot_area_reach(const FigureCanvas* fig) {
    return fig->axisRect()->rect().adjusted(-1, -2, 1, 1) & fig->rect();
}

QRegion vertical_strip(const FigureCanvas* fig, double v, double half_width) {
    return box_around(fig, v, fig->yAxis->range().center(), half_width, fig->height()) &
           plot_area_reach(fig);
}

QRegion horizontal_strip(const FigureCanvas* fig, double t, double half_height) {
    return box_around(fig, fig->xAxis->range().center(), t, fig->width(), half_height) &
           plot_area_reach(fig);
}

// The pixels of a rectangle's outline drawn with a pen of the given width.
QRegion outline_ring(const FigureCanvas* fig, double left, double bottom, double right, double top,
                     double pen_width) {
    const double x1 = fig->xAxis->coordToPixel(left);
    const double x2 = fig->xAxis->coordToPixel(right);
    const double y1 = fig->yAxis->coordToPixel(top);
    const double y2 = fig->yAxis->coordToPixel(bottom);
    if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2)) {
        return {};
    }
    const QRectF frame = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    const double margin = pen_width / 2 + 2;
    const QRectF canvas(fig->rect());
    const QRegion outer =
        frame.adjusted(-margin, -margin, margin, margin).intersected(canvas).toAlignedRect();
    // Within the canvas, so that whole pixels are whole numbers whatever the coordinates.
    const QRectF inside = frame.adjusted(margin, margin, -margin, -margin).intersected(canvas);
    if (!inside.isValid() || inside.isEmpty()) {
        return outer;
    }
    // Whole pixels strictly inside, so that the ring keeps every pixel the pen touches.
    const QRect inner(QPoint(static_cast<int>(std::ceil(inside.left())),
                             static_cast<int>(std::ceil(inside.top()))),
                      QPoint(static_cast<int>(std::floor(inside.right())) - 1,
                             static_cast<int>(std::floor(inside.bottom())) - 1));
    return outer - QRegion(inner & fig->rect());
}

QByteArray bits_of(const std::vector<double>& values) {
    return QByteArray(reinterpret_cast<const char*>(values.data()),
                      static_cast<qsizetype>(values.size() * sizeof(double)));
}

// What a plot's picture follows of its canvas: the canvas' and the plot area's sizes and
// the axes' ranges and directions, then extra (the values the whole picture also follows).
QByteArray layout_identity(const FigureCanvas* fig, char tag, std::initializer_list<double> extra) {
    const QRect area = fig->axisRect()->rect();
    const QCPRange x = fig->xAxis->range();
    const QCPRange y = fig->yAxis->range();
    QByteArray identity =
        identity_of(tag, {static_cast<double>(fig->width()), static_cast<double>(fig->height()),
                          static_cast<double>(area.left()), static_cast<double>(area.top()),
                          static_cast<double>(area.width()), static_cast<double>(area.height()),
                          x.lower, x.upper, fig->xAxis->rangeReversed() ? 1.0 : 0.0, y.lower,
                          y.upper, fig->yAxis->rangeReversed() ? 1.0 : 0.0});
    for (const double v : extra) {
        identity.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    return identity;
}

// The full plot as built on the canvas, described part by part: everything but the design
// point, its reference lines, the zoom window outline and the closest point is fixed. The
// areas hold each element's pen and antialiased edge with a margin of 2 pixels or more.
PictureParts full_plot_picture(FigureCanvas* fig, const OperatingState& s, double closest_V,
                               double closest_T) {
    fig->lay_out();
    PictureParts picture;
    picture.fixed = layout_identity(fig, 'F', {});
    picture.fixed += bits_of(s.VELOCITY);
    picture.fixed += 'T';
    picture.fixed += bits_of(s.T);

    // Every element but the axes is clipped to the plot area.
    const QRect reach = plot_area_reach(fig);
    const double V = drawable(s.V_design);
    const double T = drawable(s.T_design);
    const double line_margin = points_to_pixels(3.0) / 2 + 3;
    if (std::isfinite(V)) {
        picture.add('v', {V}, vertical_strip(fig, V, line_margin));
    }
    if (std::isfinite(T)) {
        picture.add('t', {T}, horizontal_strip(fig, T, line_margin));
    }
    const double marker = points_to_pixels(2.0) / 2 + points_to_pixels(1.0) + 2;
    picture.add('d', {V, T}, box_around(fig, V, T, marker, marker) & reach);
    const double left = s.V_design - zoom_window.velocity;
    const double bottom = s.T_design - zoom_window.thrust;
    const double right = left + 2 * zoom_window.velocity;
    const double top = bottom + 2 * zoom_window.thrust;
    if (std::isfinite(left) && std::isfinite(bottom) && std::isfinite(right) &&
        std::isfinite(top)) {
        picture.add('o', {left, bottom},
                    outline_ring(fig, drawable(left), drawable(bottom), drawable(right),
                                 drawable(top), points_to_pixels(2.0)) &
                        reach);
    }
    const double cross = points_to_pixels(15.0) / 2 + points_to_pixels(5.0) / 2 + 2;
    picture.add('c', {drawable(closest_V), drawable(closest_T)},
                box_around(fig, drawable(closest_V), drawable(closest_T), cross, cross) & reach);
    return picture;
}

// The zoom plot as built on the canvas, described as one whole: everything it shows follows
// its layout, its ranges, the curve, the design point and the closest point. A zoom plot
// that changes is repainted whole (a part of it would be drawn under a clip of many
// rectangles, which costs more than the whole), and one that stays is not repainted: a
// keystroke that leaves the results as they are (a cursor key, a trailing zero).
PictureParts zoom_plot_picture(FigureCanvas* fig, const OperatingState& s, double closest_V,
                               double closest_T) {
    fig->lay_out();
    PictureParts picture;
    picture.fixed = layout_identity(fig, 'Z', {s.V_design, s.T_design, closest_V, closest_T});
    picture.fixed += bits_of(s.VELOCITY);
    picture.fixed += 'T';
    picture.fixed += bits_of(s.T);
    return picture;
}

}  // namespace

void redraw_full_plot(FigureCanvas* fig, const OperatingState& s, double closest_V,
                      double closest_T) {
    build_full_plot(fig, s, closest_V, closest_T);
    fig->replot(QCustomPlot::rpImmediateRefresh);
}

void redraw_zoom_plot(FigureCanvas* fig, const OperatingState& s, double closest_V,
                      double closest_T) {
    build_zoom_plot(fig, s, closest_V, closest_T);
    fig->replot(QCustomPlot::rpImmediateRefresh);
}

void redraw_plots(FigureCanvas* fig1, FigureCanvas* fig2, const OperatingState& s, double closest_V,
                  double closest_T, const std::function<void()>& full_plot_built) {
    // Whether a plot's ranges can be set is known before anything changes: the canvases
    // that a failure will leave unrepainted keep their pictures. The others stay live, and
    // their next paint draws the new plot straight onto the window.
    const bool full_fails = !valid_limits(0.0, full_plot_top(s.VELOCITY, s.V_design, true)) ||
                            !valid_limits(0.0, full_plot_top(s.T, s.T_design, false));
    const bool zoom_fails =
        !valid_limits(s.V_design - zoom_window.velocity, s.V_design + zoom_window.velocity) ||
        !valid_limits(s.T_design - zoom_window.thrust, s.T_design + zoom_window.thrust);
    if (full_fails) {
        fig1->freeze();
    }
    if (full_fails || zoom_fails) {
        fig2->freeze();
    }
    remove_elements(fig1);
    remove_elements(fig2);
    build_full_plot(fig1, s, closest_V, closest_T);
    if (full_plot_built) {
        full_plot_built();
    }
    // Painted below together with the zoom plot: one pass over the window's backing store
    // and one flush to the screen for both, and the widgets lying over both canvases
    // painted once instead of twice. Where only the design point or the closest point
    // moved, only what they cover now and covered before is repainted.
    const QRegion full_repaint =
        fig1->refresh(full_plot_picture(fig1, s, closest_V, closest_T), false);
    try {
        build_zoom_plot(fig2, s, closest_V, closest_T);
    } catch (...) {
        fig1->repaint();
        throw;
    }
    // Repainting one widget paints every pending update of the window with it. A zoom plot
    // that stays the same repaints nothing: the full plot's part is then repainted alone.
    const QRegion zoom_repaint =
        fig2->refresh(zoom_plot_picture(fig2, s, closest_V, closest_T), true);
    if (zoom_repaint.isEmpty() && !full_repaint.isEmpty()) {
        fig1->repaint(full_repaint);
    }
}

}  // namespace quorrin
