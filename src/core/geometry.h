#pragma once

namespace quorrin {

// Window size, position and minimum size for a design size on a screen. Everything is in
// device-independent pixels, the units of Qt's geometry at any display scaling, so the
// window keeps its design size whatever the scaling and its fonts always fit: centred,
// positions truncated toward zero and never clamped (negative on a screen smaller than the
// window), the design size as the minimum size. fit_window() then keeps it on the screen.
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
};
WindowGeometry window_geometry(double screen_width, double screen_height, int widget_width,
                               int widget_height);

// The screen's area that windows may take (without the desktop's panels), and the frame a
// window manager puts round a window: its title bar and borders. Device-independent pixels.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A window of geometry g (x and y the top-left corner of its frame, width and height those
// of its inside) made to fit the available area with its frame: width and height, and the
// minimum size with them, are clamped to the area less the frame, and the frame is moved
// inside the area where it reaches past an edge (to the area's top-left corner when it is
// larger still). A window that fits is left as it is.
WindowGeometry fit_window(const WindowGeometry& g, const ScreenArea& available,
                          const FrameMargins& frame);

// A rectangle in widget coordinates (origin top left, y downward).
struct RectF {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// The plot area of a figure: the largest square inside the rectangle left 0.2, bottom 0.22,
// width 0.6, height 0.7 of the figure (fractions from its lower-left corner), centred in it.
RectF square_plot_area(double figure_width, double figure_height);

// The figures' resolution: sizes inside the plots are given in points at this many dots
// per inch.
constexpr double figure_dpi = 100.0;
double points_to_pixels(double points);

// The largest whole-pixel image of the logo's aspect ratio that fits a canvas, centred.
// Throws GeometryError for a canvas with no area.
struct LogoFit {
    int width = 0;
    int height = 0;
    int centre_x = 0;
    int centre_y = 0;
};
LogoFit logo_fit(int canvas_width, int canvas_height, double image_ratio);

}  // namespace quorrin
