/*
 * Computes positions and sizes for the window, the plots and the logo from its arguments alone,
 * with no shared state. A window is placed in two steps: its design size is centred on the screen,
 * then that result is shrunk and moved to fit the available area with its frame. The plot and logo
 * functions stand apart from these and from each other.
 */
#include "core/geometry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.h"

namespace quorrin {

WindowGeometry window_geometry(double screen_width, double screen_height, int widget_width,
                               int widget_height) {
    // Halving in double keeps the fraction until the one truncation: a screen 801 wide and a
    // window of 1000 give 400.5 - 500 = -99.5, so x is -99.
    const double w = widget_width;
    const double h = widget_height;
    WindowGeometry g;
    // Truncation toward zero, also for negative positions on screens smaller than the window.
    g.x = static_cast<int>(std::trunc(screen_width / 2 - w / 2));
    g.y = static_cast<int>(std::trunc(screen_height / 2 - h / 2));
    g.width = widget_width;
    g.height = widget_height;
    g.min_width = g.width;
    g.min_height = g.height;
    return g;
}

WindowGeometry fit_window(const WindowGeometry& g, const ScreenArea& available,
                          const FrameMargins& frame) {
    // At least one pixel stays, so that a frame larger than the area cannot give a zero or
    // negative size.
    const int room_width = std::max(1, available.width - frame.left - frame.right);
    const int room_height = std::max(1, available.height - frame.top - frame.bottom);
    WindowGeometry fitted = g;
    fitted.width = std::min(g.width, room_width);
    fitted.height = std::min(g.height, room_height);
    // The minimum must not exceed the fitted size, or it would force the window back beyond the
    // area.
    fitted.min_width = std::min(g.min_width, fitted.width);
    fitted.min_height = std::min(g.min_height, fitted.height);
    // The position is that of the frame, so the edges are tested with the outer size. With an area
    // 1000 wide at x 0, borders of 10 and a window of 1200, the width becomes 980, the outer width
    // 1000 and x 0.
    const int outer_width = fitted.width + frame.left + frame.right;
    const int outer_height = fitted.height + frame.top + frame.bottom;
    // The far edge first, then the near one, which wins when the frame is larger than the area.
    fitted.x = std::min(fitted.x, available.x + available.width - outer_width);
    fitted.x = std::max(fitted.x, available.x);
    fitted.y = std::min(fitted.y, available.y + available.height - outer_height);
    fitted.y = std::max(fitted.y, available.y);
    return fitted;
}

RectF square_plot_area(double figure_width, double figure_height) {
    // The reserved rectangle, measured from the figure's lower-left corner.
    const double box_left = 0.2 * figure_width;
    const double box_bottom = 0.22 * figure_height;
    const double box_width = 0.6 * figure_width;
    const double box_height = 0.7 * figure_height;
    // For a figure of 500 x 400 the box is 300 x 280, so the side is 280, left is 100 + 10 = 110
    // and top is 400 - 88 - 280 = 32. A negative figure size gives a side of 0.
    const double side = std::max(0.0, std::min(box_width, box_height));
    RectF r;
    r.width = side;
    r.height = side;
    r.left = box_left + (box_width - side) / 2;
    const double bottom = box_bottom + (box_height - side) / 2;
    r.top = figure_height - bottom - side;
    return r;
}

double points_to_pixels(double points) {
    return points * figure_dpi / 72.0;
}

LogoFit logo_fit(int canvas_width, int canvas_height, double image_ratio) {
    // Refused before the ratio is taken, which divides by the height.
    if (canvas_width <= 0 || canvas_height <= 0) {
        throw GeometryError("cannot draw the logo into a canvas of " +
                            std::to_string(canvas_width) + " x " + std::to_string(canvas_height) +
                            " pixels");
    }
    const double cw = canvas_width;
    const double ch = canvas_height;
    const double canvas_ratio = cw / ch;
    LogoFit fit;
    // A canvas of 400 x 200 and a ratio of 1.5 give 2 > 1.5, hence 300 x 200. A canvas of 300 x
    // 400 takes the other branch and also gives 300 x 200. Equal ratios take that branch too.
    if (canvas_ratio > image_ratio) {
        // The canvas is relatively wider than the logo: the height limits.
        fit.height = canvas_height;
        fit.width = static_cast<int>(std::trunc(fit.height * image_ratio));
    } else {
        fit.width = canvas_width;
        fit.height = static_cast<int>(std::trunc(fit.width / image_ratio));
    }
    fit.centre_x = static_cast<int>(std::trunc(cw / 2));
    fit.centre_y = static_cast<int>(std::trunc(ch / 2));
    return fit;
}

}  // namespace quorrin
