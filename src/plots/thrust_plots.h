#pragma once

#include <functional>
#include <vector>

#include "gui/state/operating_state.h"

class QCPAxis;
class QCPAxisRect;
class QString;
class QCustomPlot;

namespace quorrin {

class FigureCanvas;

// The two thrust-airspeed plots: the full plot (the selected propeller's whole curve, the
// design point, the closest point and an outline of the zoom window) and the zoom plot (the
// curve point by point within +-5 m/s and +-1 N of the design point).
//
// First drawing, once per canvas after it is created:
//     draw_first_figure(fig1, true);   draw_first_figure(fig2, false);
//     fig->replot(QCustomPlot::rpImmediateRefresh) where each canvas is to be painted.
//
// Redraw after every successful calculation, in this order:
//     clear_plot(fig1);
//     clear_plot(fig2);
//     redraw_full_plot(fig1, state, closest_V, closest_T);   // ends by repainting fig1
//     redraw_zoom_plot(fig2, state, closest_V, closest_T);   // ends by repainting fig2
//
// or, the same in one call that puts both canvases on screen in a single repaint:
//     redraw_plots(fig1, fig2, state, closest_V, closest_T);
//
// The redraw functions throw ValueError when an axis limit is not finite, at the point where
// the range is set: after their elements are drawn and before anything is repainted. So a
// failure in the full plot leaves both canvases showing their previous pictures, and one in
// the zoom plot leaves the full plot repainted and the zoom plot's canvas unchanged.
//
// Curve points that are not finite leave gaps in the line; reference lines, the zoom window
// outline and markers at a position that is not finite are not drawn.

// Labels "Thrust (N)" and "V (m/s)" in sans-serif normal 16 pt, black; with
// white_horizontal_label the horizontal one is white. Range, ticks, tick labels and axis
// lines keep QCustomPlot's default style. Does not repaint.
void draw_first_figure(FigureCanvas* fig, bool white_horizontal_label);

// Removes every plottable and item of the plot area and the texts of both axis labels.
// Does not repaint: the canvas shows its earlier picture until it is redrawn.
void clear_plot(FigureCanvas* fig);

// Draws the full plot onto a cleared canvas, sets its ranges (0 to the largest finite
// airspeed and thrust of the curve), labels, ticks and frame, and repaints it.
void redraw_full_plot(FigureCanvas* fig, const OperatingState& s, double closest_V,
                      double closest_T);

// Draws the zoom plot onto a cleared canvas, sets its ranges (V_design +- 5, T_design +- 1),
// labels, ticks and frame, and repaints it.
void redraw_zoom_plot(FigureCanvas* fig, const OperatingState& s, double closest_V,
                      double closest_T);

// Clears both canvases, draws the full plot on fig1 and the zoom plot on fig2, and repaints
// both together. Failures leave the screen as the separate calls above do: one in the full
// plot leaves both canvases unchanged, one in the zoom plot leaves fig1 repainted.
// full_plot_built, when given, runs once the full plot is built, before the zoom plot is.
// When the full plot keeps its curve and ranges, only what its design point, zoom outline
// and closest point covered and cover now is repainted, exactly as a whole repaint draws it.
// A zoom plot that stays the same is not repainted.
void redraw_plots(FigureCanvas* fig1, FigureCanvas* fig2, const OperatingState& s, double closest_V,
                  double closest_T, const std::function<void()>& full_plot_built = {});

// An axis range as it is handed to QCustomPlot: lower < upper always; reversed means the
// axis runs from upper at its start (left or bottom) to lower at its end.
struct AxisLimits {
    double lower = 0.0;
    double upper = 0.0;
    bool reversed = false;
};

// The range from `from` at the axis start to `to` at its end. Throws ValueError when a limit
// is not finite. QCustomPlot silently keeps its old range for ranges it cannot represent,
// so they are made representable here instead: limits beyond +-max_axis_limit are clamped
// to it, and equal (or indistinguishably close) limits are widened by 5 % of their value,
// or by 1 around values too close to 0 for that.
AxisLimits axis_limits(double from, double to);
constexpr double max_axis_limit = 1e249;

// Sets an axis and the frame axis opposite it to the range from `from` to `to`, as
// axis_limits gives it.
void set_axis_range(QCPAxis* axis, QCPAxis* frame_axis, double from, double to);

// The sizes of a plot's axis labels and ticks, in points; the defaults are the window's.
struct AxisSizes {
    double label = 30.0;
    double tick_label = 15.0;
    double label_padding = 20.0;
    double tick_length = 20.0;
    double tick_label_padding = 10.0;
};

// The plots' axis look: grey bold labels and grey tick labels, ticks outward only, and the
// top and right axes serving only as frame lines.
void style_axes(QCustomPlot* fig, const AxisSizes& sizes);

// The same look for the axes of any plot area, with its own axis labels.
void style_axis_rect(QCPAxisRect* rect, const AxisSizes& sizes, const QString& x_label,
                     const QString& y_label);

// The largest finite entry; NaN when there is none (empty, or only NaN and infinities).
double largest_finite(const std::vector<double>& values);

}  // namespace quorrin
