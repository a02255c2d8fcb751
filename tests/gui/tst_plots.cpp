#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegion>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <limits>
#include <memory>

#include "core/errors.h"
#include "core/geometry.h"
#include "gui/appearance.h"
#include "plots/figure_canvas.h"
#include "plots/picture_parts.h"
#include "plots/plot_style.h"
#include "plots/thrust_plots.h"

using namespace quorrin;

Q_DECLARE_METATYPE(quorrin::OperatingState)
Q_DECLARE_METATYPE(quorrin::PictureParts)

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

const QColor dark_grey(0x2b, 0x2b, 0x2b);
const QColor darkest_grey(0x24, 0x24, 0x24);
const QColor plot_grey(0x99, 0x99, 0x99);
const QColor accent_blue(0x1f, 0x6a, 0xa5);
const QColor indian_red(0xCD, 0x5C, 0x5C);
const QColor light_salmon(0xFF, 0xA0, 0x7A);

// A catalogue-like curve: four rotational-speed runs of 20 points each, in catalogue order,
// airspeed rising from 2 m/s within each run while thrust falls from 3..6 N to 0. Joined in
// array order, the line goes back to low airspeed at the start of every run.
OperatingState catalogue_state() {
    OperatingState s;
    s.T_design = 1;
    s.V_design = 25;
    for (int run = 0; run < 4; ++run) {
        const double peak = 3.0 + run;
        const double last_v = 25.0 + 5.0 * run;
        for (int i = 0; i < 20; ++i) {
            const double v = 2 + (last_v - 2) * i / 19.0;
            const double x = (v - 2) / (last_v - 2);
            s.VELOCITY.push_back(v);
            s.T.push_back(peak * (1 - x * x));
        }
    }
    return s;
}

// The catalogue curve followed by a straight run through the design point (25 m/s, 1 N),
// so that the stacking of curve and reference lines shows at the design point's pixel.
OperatingState crossing_state() {
    OperatingState s = catalogue_state();
    for (int i = 0; i <= 4; ++i) {
        s.VELOCITY.push_back(20.0 + 2.5 * i);
        s.T.push_back(0.5 + 0.25 * i);
    }
    return s;
}

bool near_colour(QColor actual, QColor expected, int tolerance = 6) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QString describe(QColor c) {
    return c.name();
}

// The pixel of a data point in a canvas.
QPoint pixel_of(FigureCanvas* fig, double v, double t) {
    return QPoint(static_cast<int>(std::floor(fig->xAxis->coordToPixel(v))),
                  static_cast<int>(std::floor(fig->yAxis->coordToPixel(t))));
}

void redraw_both(FigureCanvas* fig1, FigureCanvas* fig2, const OperatingState& s, double cv,
                 double ct) {
    clear_plot(fig1);
    clear_plot(fig2);
    redraw_full_plot(fig1, s, cv, ct);
    redraw_zoom_plot(fig2, s, cv, ct);
}

// Grabs the picture a canvas shows now (its last repaint), optionally keeping a copy for a
// look by eye when QUORRIN_SAVE_GRABS names a directory.
QImage grab(FigureCanvas* fig, const QString& name) {
    const QImage image = fig->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QByteArray dir = qgetenv("QUORRIN_SAVE_GRABS");
    if (!dir.isEmpty()) {
        image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    }
    return image;
}

// Two canvases side by side in the lower two thirds of a window, as the main window
// places them.
struct Window {
    QWidget window;
    FigureCanvas* fig1 = nullptr;
    FigureCanvas* fig2 = nullptr;

    Window(int width, int height) {
        window.resize(width, height);
        const int top = height - 2 * height / 3;
        fig1 = new FigureCanvas(&window);
        fig2 = new FigureCanvas(&window);
        fig1->setGeometry(0, top, width / 2, height - top);
        fig2->setGeometry(width / 2, top, width - width / 2, height - top);
        draw_first_figure(fig1, true);
        draw_first_figure(fig2, false);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            qWarning("window not exposed");
        }
        QCoreApplication::processEvents();
    }
};

// The inside of the frame found in a grab: the first and last pixels of plot-area
// background along the row and the column through a point inside the plot area.
struct Inside {
    int left = -1, right = -1, top = -1, bottom = -1;
};

Inside find_inside(const QImage& image, QPoint through) {
    Inside f;
    for (int x = 0; x < image.width(); ++x) {
        if (near_colour(image.pixelColor(x, through.y()), darkest_grey, 0)) {
            if (f.left < 0) {
                f.left = x;
            }
            f.right = x;
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        if (near_colour(image.pixelColor(through.x(), y), darkest_grey, 0)) {
            if (f.top < 0) {
                f.top = y;
            }
            f.bottom = y;
        }
    }
    return f;
}

void compare_range(const QCPRange& actual, const QCPRange& expected) {
    QVERIFY2(qFuzzyCompare(1 + actual.lower, 1 + expected.lower) &&
                 qFuzzyCompare(1 + actual.upper, 1 + expected.upper),
             qPrintable(QString("got %1 .. %2, expected %3 .. %4")
                            .arg(actual.lower)
                            .arg(actual.upper)
                            .arg(expected.lower)
                            .arg(expected.upper)));
}

}  // namespace

class tst_plots : public QObject {
    Q_OBJECT
  private slots:
    void largest_finite_data();
    void largest_finite();
    void axis_limits_data();
    void axis_limits();
    void axis_limits_rejects_non_finite_data();
    void axis_limits_rejects_non_finite();

    void canvas_lays_out_square_before_first_show();
    void first_drawing();
    void clear_removes_everything_drawn();

    void redraw_states_data();
    void redraw_states();
    void failed_redraw_keeps_pictures_data();
    void failed_redraw_keeps_pictures();

    void rendering_layout_data();
    void rendering_layout();
    void rendering_stacking();
    void rendering_curve_order_and_gaps();
    void cross_outside_zoom_window_is_clipped();
    void light_appearance_keeps_plots_dark();

    void region_painting_matches_whole_data();
    void region_painting_matches_whole();
    void redraw_together_matches_separate_data();
    void redraw_together_matches_separate();

    void changed_area_data();
    void changed_area();
    void label_area_follows_its_axis_data();
    void label_area_follows_its_axis();
    void tick_marks_hold_what_ticks_draw_data();
    void tick_marks_hold_what_ticks_draw();
    void exact_region_painting_matches_whole_data();
    void exact_region_painting_matches_whole();
    void repainting_what_changed_matches_redrawing_data();
    void repainting_what_changed_matches_redrawing();
};

void tst_plots::largest_finite_data() {
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<double>("largest");

    QTest::newRow("plain") << std::vector<double>{1, 5, 3} << 5.0;
    QTest::newRow("all negative") << std::vector<double>{-4, -0.5, -2} << -0.5;
    QTest::newRow("NaN first does not win") << std::vector<double>{not_a_number, 2, 7, 1} << 7.0;
    QTest::newRow("infinity (static row) is skipped") << std::vector<double>{infinity, 2, 3} << 3.0;
    QTest::newRow("minus infinity is skipped") << std::vector<double>{-infinity, -2} << -2.0;
    QTest::newRow("none finite") << std::vector<double>{not_a_number, infinity, -infinity}
                                 << not_a_number;
    QTest::newRow("empty") << std::vector<double>{} << not_a_number;
}

void tst_plots::largest_finite() {
    QFETCH(std::vector<double>, values);
    QFETCH(double, largest);
    const double got = quorrin::largest_finite(values);
    if (std::isnan(largest)) {
        QVERIFY(std::isnan(got));
    } else {
        QCOMPARE(got, largest);
    }
}

void tst_plots::axis_limits_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<bool>("reversed");

    QTest::newRow("forward") << 0.0 << 40.0 << 0.0 << 40.0 << false;
    QTest::newRow("largest below 0 runs backwards") << 0.0 << -2.5 << -2.5 << 0.0 << true;
    QTest::newRow("equal zeros widened by 1") << 0.0 << 0.0 << -1.0 << 1.0 << false;
    QTest::newRow("equal values widened by 5 %") << 20.0 << 20.0 << 19.0 << 21.0 << false;
    QTest::newRow("negative equal values") << -20.0 << -20.0 << -21.0 << -19.0 << false;
    QTest::newRow("+-5 vanishing against a large design value")
        << 1e20 - 5 << 1e20 + 5 << 0.95e20 << 1.05e20 << false;
    QTest::newRow("tiny span widened by 1") << 0.0 << 1e-300 << 5e-301 - 1 << 5e-301 + 1 << false;
    QTest::newRow("beyond what QCustomPlot holds: clamped")
        << 0.0 << 1e300 << 0.0 << max_axis_limit << false;
    QTest::newRow("beyond, reversed: clamped") << 0.0 << -1e300 << -max_axis_limit << 0.0 << true;
    QTest::newRow("huge design value: clamped, then widened")
        << 1e300 - 1 << 1e300 + 1 << 0.95 * max_axis_limit << 1.05 * max_axis_limit << false;
    QTest::newRow("subnormal against 1 counts as 0") << 1e-310 << 1.0 << 0.0 << 1.0 << false;
}

void tst_plots::axis_limits() {
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(bool, reversed);

    const AxisLimits limits = quorrin::axis_limits(from, to);
    QCOMPARE(limits.lower, lower);
    QCOMPARE(limits.upper, upper);
    QCOMPARE(limits.reversed, reversed);

    // QCustomPlot must take the range as it is: it silently keeps the old one otherwise.
    FigureCanvas fig;
    fig.xAxis->setRange(123.0, 456.0);
    fig.xAxis->setRange(limits.lower, limits.upper);
    QCOMPARE(fig.xAxis->range().lower, lower);
    QCOMPARE(fig.xAxis->range().upper, upper);
}

void tst_plots::axis_limits_rejects_non_finite_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("NaN upper") << 0.0 << not_a_number;
    QTest::newRow("infinite upper") << 0.0 << infinity;
    QTest::newRow("minus infinite lower") << -infinity << 5.0;
    QTest::newRow("infinite design value") << infinity << infinity;
}

void tst_plots::axis_limits_rejects_non_finite() {
    QFETCH(double, from);
    QFETCH(double, to);
    QVERIFY_THROWS_EXCEPTION(ValueError, quorrin::axis_limits(from, to));
}

void tst_plots::canvas_lays_out_square_before_first_show() {
    // Never shown, so never resized by an event: the constructor has laid it out.
    FigureCanvas fig;
    const QSize size = fig.size();
    const RectF square = square_plot_area(size.width(), size.height());
    const QMargins m = fig.axisRect()->margins();
    QCOMPARE(fig.axisRect()->autoMargins(), QCP::MarginSides(QCP::msNone));
    QCOMPARE(m.left(), static_cast<int>(std::lround(square.left)));
    QCOMPARE(m.top(), static_cast<int>(std::lround(square.top)));
    QCOMPARE(size.width() - m.left() - m.right(), size.height() - m.top() - m.bottom());

    fig.replot(QCustomPlot::rpImmediateRefresh);
    const QRect area = fig.axisRect()->rect();
    QCOMPARE(area.width(), area.height());
    QCOMPARE(area.width(), static_cast<int>(std::lround(square.width)));
}

void tst_plots::first_drawing() {
    Window w(1550, 920);
    FigureCanvas* figs[] = {w.fig1, w.fig2};
    for (FigureCanvas* fig : figs) {
        QCOMPARE(fig->yAxis->label(), QStringLiteral("Thrust (N)"));
        QCOMPARE(fig->xAxis->label(), QStringLiteral("V (m/s)"));
        for (QCPAxis* axis : {fig->xAxis, fig->yAxis}) {
            QCOMPARE(axis->labelFont().pixelSize(),
                     static_cast<int>(std::lround(points_to_pixels(16))));
            QCOMPARE(axis->labelFont().weight(), QFont::Normal);
        }
        QCOMPARE(fig->yAxis->labelColor(), QColor(Qt::black));
        QCOMPARE(fig->plottableCount(), 0);
        QCOMPARE(fig->itemCount(), 0);
        QVERIFY(!fig->legend->visible());
        QVERIFY(!fig->xAxis->grid()->visible());
        QVERIFY(!fig->yAxis->grid()->visible());
    }
    QCOMPARE(w.fig1->xAxis->labelColor(), QColor(Qt::white));
    QCOMPARE(w.fig2->xAxis->labelColor(), QColor(Qt::black));

    // Two empty square plot areas on the figure background.
    for (FigureCanvas* fig : figs) {
        fig->replot(QCustomPlot::rpImmediateRefresh);
        const QImage image = grab(fig, fig == w.fig1 ? "first_full" : "first_zoom");
        const QRect area = fig->axisRect()->rect();
        QCOMPARE(area.width(), area.height());
        QVERIFY(near_colour(image.pixelColor(area.center()), darkest_grey, 0));
        QVERIFY(near_colour(image.pixelColor(5, 5), dark_grey, 0));
    }
}

void tst_plots::clear_removes_everything_drawn() {
    FigureCanvas fig;
    fig.resize(775, 613);
    const OperatingState s = catalogue_state();
    redraw_full_plot(&fig, s, 26, 0.7);
    QVERIFY(fig.plottableCount() > 0);
    QVERIFY(fig.itemCount() > 0);

    clear_plot(&fig);
    QCOMPARE(fig.plottableCount(), 0);
    QCOMPARE(fig.itemCount(), 0);
    QVERIFY(fig.xAxis->label().isEmpty());
    QVERIFY(fig.yAxis->label().isEmpty());

    // A redraw after a clear sets the labels again, bold, plot grey.
    redraw_zoom_plot(&fig, s, 26, 0.7);
    QCOMPARE(fig.yAxis->label(), QStringLiteral("Thrust (N)"));
    QCOMPARE(fig.xAxis->label(), QStringLiteral("V (m/s)"));
    QCOMPARE(fig.xAxis->labelFont().weight(), QFont::Bold);
    QCOMPARE(fig.xAxis->labelColor(), plot_grey);
}

// What one redraw does for a given operating state: whether it fails, which canvases it
// repaints, and the ranges it leaves on the canvases it repaints.
void tst_plots::redraw_states_data() {
    QTest::addColumn<OperatingState>("state");
    QTest::addColumn<double>("closest_V");
    QTest::addColumn<double>("closest_T");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("full_repaints");
    QTest::addColumn<int>("zoom_repaints");
    QTest::addColumn<QCPRange>("full_x");
    QTest::addColumn<QCPRange>("full_y");
    QTest::addColumn<bool>("full_y_reversed");
    QTest::addColumn<QCPRange>("zoom_x");
    QTest::addColumn<QCPRange>("zoom_y");

    const OperatingState base = catalogue_state();
    QTest::newRow("catalogue curve at the default design point")
        << base << 26.0 << 0.7 << false << 1 << 1 << QCPRange(0, 40) << QCPRange(0, 6) << false
        << QCPRange(20, 30) << QCPRange(0, 2);

    OperatingState s = base;
    s.T[0] = not_a_number;
    QTest::newRow("first thrust NaN: drawn over the finite thrusts")
        << s << 26.0 << 0.7 << false << 1 << 1 << QCPRange(0, 40) << QCPRange(0, 6) << false
        << QCPRange(20, 30) << QCPRange(0, 2);

    s = base;
    s.VELOCITY[0] = 0;
    s.T[0] = infinity;
    s.T[20] = not_a_number;
    QTest::newRow("static rows: infinite and NaN thrusts skipped")
        << s << 26.0 << 0.7 << false << 1 << 1 << QCPRange(0, 40) << QCPRange(0, 6) << false
        << QCPRange(20, 30) << QCPRange(0, 2);

    s = base;
    s.T.assign(s.T.size(), not_a_number);
    QTest::newRow("no finite thrust: fails before any repaint")
        << s << not_a_number << not_a_number << true << 0 << 0 << QCPRange() << QCPRange() << false
        << QCPRange() << QCPRange();

    s = base;
    s.VELOCITY.assign(s.VELOCITY.size(), infinity);
    QTest::newRow("no finite airspeed: fails before any repaint")
        << s << infinity << 0.0 << true << 0 << 0 << QCPRange() << QCPRange() << false << QCPRange()
        << QCPRange();

    s = base;
    s.VELOCITY.clear();
    s.T.clear();
    // A propeller measured at airspeed 0 only: no curve, the design point in view.
    QTest::newRow("empty curve: axes to the far side of the zoom window")
        << s << not_a_number << not_a_number << false << 1 << 1 << QCPRange(0, 30) << QCPRange(0, 2)
        << false << QCPRange(20, 30) << QCPRange(0, 2);

    s = base;
    for (double& t : s.T) {
        t = -0.5 - t;
    }
    QTest::newRow("largest thrust below 0: backwards from 0 at the bottom")
        << s << 26.0 << -1.0 << false << 1 << 1 << QCPRange(0, 40) << QCPRange(-0.5, 0) << true
        << QCPRange(20, 30) << QCPRange(0, 2);

    s = base;
    s.T.assign(s.T.size(), 0.0);
    QTest::newRow("all thrusts 0: widened")
        << s << 25.0 << 0.0 << false << 1 << 1 << QCPRange(0, 40) << QCPRange(-1, 1) << false
        << QCPRange(20, 30) << QCPRange(0, 2);

    s = base;
    s.V_design = infinity;
    QTest::newRow("infinite design airspeed: full repainted, zoom not")
        << s << 2.0 << 3.0 << true << 1 << 0 << QCPRange(0, 40) << QCPRange(0, 6) << false
        << QCPRange() << QCPRange();

    s = base;
    s.T_design = infinity;
    QTest::newRow("infinite design thrust: full repainted, zoom not")
        << s << 2.0 << 3.0 << true << 1 << 0 << QCPRange(0, 40) << QCPRange(0, 6) << false
        << QCPRange() << QCPRange();

    s = base;
    s.V_design = 3;
    QTest::newRow("design airspeed below 5: zoom starts below 0")
        << s << 2.0 << 3.0 << false << 1 << 1 << QCPRange(0, 40) << QCPRange(0, 6) << false
        << QCPRange(-2, 8) << QCPRange(0, 2);

    s = base;
    QTest::newRow("closest point outside the zoom window")
        << s << 10.0 << 4.5 << false << 1 << 1 << QCPRange(0, 40) << QCPRange(0, 6) << false
        << QCPRange(20, 30) << QCPRange(0, 2);

    s = base;
    s.V_design = 1e20;
    QTest::newRow("+-5 vanishing against a huge design airspeed: widened")
        << s << 2.0 << 3.0 << false << 1 << 1 << QCPRange(0, 40) << QCPRange(0, 6) << false
        << QCPRange(0.95e20, 1.05e20) << QCPRange(0, 2);
}

void tst_plots::redraw_states() {
    QFETCH(OperatingState, state);
    QFETCH(double, closest_V);
    QFETCH(double, closest_T);
    QFETCH(bool, fails);
    QFETCH(int, full_repaints);
    QFETCH(int, zoom_repaints);
    QFETCH(QCPRange, full_x);
    QFETCH(QCPRange, full_y);
    QFETCH(bool, full_y_reversed);
    QFETCH(QCPRange, zoom_x);
    QFETCH(QCPRange, zoom_y);

    Window w(1550, 920);
    // A picture from an earlier successful redraw, with ranges no row expects.
    OperatingState earlier = catalogue_state();
    earlier.V_design = 60;
    earlier.T_design = 40;
    redraw_both(w.fig1, w.fig2, earlier, 26, 0.7);

    QSignalSpy full_spy(w.fig1, &QCustomPlot::afterReplot);
    QSignalSpy zoom_spy(w.fig2, &QCustomPlot::afterReplot);
    bool failed = false;
    try {
        redraw_both(w.fig1, w.fig2, state, closest_V, closest_T);
    } catch (const ValueError&) {
        failed = true;
    }
    QCOMPARE(failed, fails);
    QCOMPARE(full_spy.count(), full_repaints);
    QCOMPARE(zoom_spy.count(), zoom_repaints);

    if (full_repaints > 0) {
        compare_range(w.fig1->xAxis->range(), full_x);
        compare_range(w.fig1->yAxis->range(), full_y);
        QCOMPARE(w.fig1->xAxis->rangeReversed(), false);
        QCOMPARE(w.fig1->yAxis->rangeReversed(), full_y_reversed);
        // The frame's top and right lines follow the same ranges.
        compare_range(w.fig1->yAxis2->range(), full_y);
        QCOMPARE(w.fig1->yAxis2->rangeReversed(), full_y_reversed);
    }
    if (zoom_repaints > 0) {
        compare_range(w.fig2->xAxis->range(), zoom_x);
        compare_range(w.fig2->yAxis->range(), zoom_y);
        QCOMPARE(w.fig2->yAxis->rangeReversed(), false);
    }
}

// A redraw that fails leaves each canvas it did not repaint showing its previous picture.
void tst_plots::failed_redraw_keeps_pictures_data() {
    QTest::addColumn<OperatingState>("state");
    QTest::addColumn<bool>("full_kept");

    OperatingState s = catalogue_state();
    s.T.assign(s.T.size(), not_a_number);
    QTest::newRow("at the full plot's ranges: both kept") << s << true;
    s = catalogue_state();
    s.V_design = infinity;
    QTest::newRow("at the zoom plot's ranges: zoom kept") << s << false;
}

void tst_plots::failed_redraw_keeps_pictures() {
    QFETCH(OperatingState, state);
    QFETCH(bool, full_kept);

    Window w(1550, 920);
    const OperatingState earlier = catalogue_state();
    redraw_both(w.fig1, w.fig2, earlier, 26, 0.7);
    const QImage full_before = grab(w.fig1, "kept_full_before");
    const QImage zoom_before = grab(w.fig2, "kept_zoom_before");

    QVERIFY_THROWS_EXCEPTION(ValueError, redraw_both(w.fig1, w.fig2, state, 10, 2));
    const QImage full_after = grab(w.fig1, "kept_full_after");
    QCOMPARE(full_after == full_before, full_kept);
    QVERIFY(grab(w.fig2, "kept_zoom_after") == zoom_before);

    // The next successful redraw replaces the partly rebuilt plot areas completely.
    redraw_both(w.fig1, w.fig2, earlier, 26, 0.7);
    QVERIFY(grab(w.fig1, "kept_full_again") == full_before);
    QVERIFY(grab(w.fig2, "kept_zoom_again") == zoom_before);
}

// The layout as pixels show it, at the default window size and enlarged (where the width
// of the reserved box, not its height, limits the square).
void tst_plots::rendering_layout_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("default window 1550 x 920") << QSize(1550, 920);
    QTest::newRow("enlarged 2000 x 1500") << QSize(2000, 1500);
}

void tst_plots::rendering_layout() {
    QFETCH(QSize, window);
    Window w(window.width(), window.height());
    const OperatingState s = catalogue_state();
    redraw_both(w.fig1, w.fig2, s, 26, 0.7);

    const QString size_tag = QString("%1x%2").arg(window.width()).arg(window.height());
    FigureCanvas* figs[] = {w.fig1, w.fig2};
    for (FigureCanvas* fig : figs) {
        const bool full = fig == w.fig1;
        const QImage image = grab(fig, (full ? "layout_full_" : "layout_zoom_") + size_tag);
        QCOMPARE(image.size(), fig->size());

        // Figure background outside the plot area.
        QVERIFY(near_colour(image.pixelColor(3, 3), dark_grey, 0));
        QVERIFY(near_colour(image.pixelColor(image.width() - 3, 3), dark_grey, 0));

        // Plot-area background where nothing is drawn: high thrust at high airspeed in the
        // full plot, above the curve between the reference lines in the zoom plot.
        const QPoint empty = full ? pixel_of(fig, 37, 5) : pixel_of(fig, 21, 1.5);
        QVERIFY2(near_colour(image.pixelColor(empty), darkest_grey, 0),
                 qPrintable(describe(image.pixelColor(empty))));

        // The frame: four plot-grey lines, 3 points wide, round a square centred in the
        // reserved box, with figure background beyond them.
        const RectF square = square_plot_area(fig->width(), fig->height());
        const Inside f = find_inside(image, empty);
        const int frame_px = static_cast<int>(std::lround(points_to_pixels(3)));
        QVERIFY(f.left >= 0 && f.top >= 0);
        QVERIFY2(std::abs((f.right - f.left) - (f.bottom - f.top)) <= 1,
                 qPrintable(QString("%1 x %2").arg(f.right - f.left).arg(f.bottom - f.top)));
        QVERIFY(std::abs((f.right - f.left + 1) - (square.width - frame_px)) <= 2);
        QVERIFY(std::abs((f.left + f.right) / 2.0 - (square.left + square.width / 2)) <= 2);
        QVERIFY(std::abs((f.top + f.bottom) / 2.0 - (square.top + square.height / 2)) <= 2);
        const struct {
            QPoint first_frame_pixel;
            QPoint step_out;
        } edges[] = {{{f.left - 1, empty.y()}, {-1, 0}},
                     {{f.right + 1, empty.y()}, {1, 0}},
                     {{empty.x(), f.top - 1}, {0, -1}},
                     {{empty.x(), f.bottom + 1}, {0, 1}}};
        for (const auto& edge : edges) {
            for (int i = 0; i < frame_px; ++i) {
                const QPoint p = edge.first_frame_pixel + i * edge.step_out;
                QVERIFY2(near_colour(image.pixelColor(p), plot_grey, 0),
                         qPrintable(describe(image.pixelColor(p))));
            }
        }
        // Nothing drawn in the plot area shows outside the frame.
        QVERIFY(near_colour(image.pixelColor(f.right + frame_px + 1, empty.y()), dark_grey, 0));
        QVERIFY(near_colour(image.pixelColor(empty.x(), f.top - frame_px - 1), dark_grey, 0));
    }
}

void tst_plots::rendering_stacking() {
    Window w(1550, 920);
    const OperatingState s = crossing_state();
    const double cv = 23.5, ct = 0.8;
    redraw_both(w.fig1, w.fig2, s, cv, ct);
    const QImage full = grab(w.fig1, "stacking_full");
    const QImage zoom = grab(w.fig2, "stacking_zoom");

    // Full plot: the reference lines lie over the curve and the design point marker.
    QPoint p = pixel_of(w.fig1, s.V_design, s.T_design);
    QVERIFY2(near_colour(full.pixelColor(p), accent_blue),
             qPrintable(describe(full.pixelColor(p))));
    // The zoom window outline lies below the horizontal reference line where they cross.
    p = pixel_of(w.fig1, s.V_design - 5, s.T_design);
    QVERIFY2(near_colour(full.pixelColor(p), accent_blue),
             qPrintable(describe(full.pixelColor(p))));
    // ...and shows along its left edge elsewhere.
    p = pixel_of(w.fig1, s.V_design - 5, s.T_design + 0.6);
    QVERIFY2(near_colour(full.pixelColor(p), light_salmon),
             qPrintable(describe(full.pixelColor(p))));
    // The closest-point cross lies on top.
    p = pixel_of(w.fig1, cv, ct);
    QVERIFY2(near_colour(full.pixelColor(p), indian_red), qPrintable(describe(full.pixelColor(p))));

    // Zoom plot: the curve and its markers lie over the reference lines.
    p = pixel_of(w.fig2, s.V_design, s.T_design);
    QVERIFY2(near_colour(zoom.pixelColor(p), plot_grey), qPrintable(describe(zoom.pixelColor(p))));
    // Away from the curve the reference line shows.
    p = pixel_of(w.fig2, s.V_design, s.T_design + 0.75);
    QVERIFY2(near_colour(zoom.pixelColor(p), accent_blue),
             qPrintable(describe(zoom.pixelColor(p))));
    p = pixel_of(w.fig2, cv, ct);
    QVERIFY2(near_colour(zoom.pixelColor(p), indian_red), qPrintable(describe(zoom.pixelColor(p))));
    // No outline in the zoom plot: its bounds are the zoom plot's edges, so nothing salmon.
    bool salmon = false;
    for (int y = 0; y < zoom.height() && !salmon; ++y) {
        for (int x = 0; x < zoom.width() && !salmon; ++x) {
            salmon = near_colour(zoom.pixelColor(x, y), light_salmon, 10);
        }
    }
    QVERIFY(!salmon);
}

void tst_plots::rendering_curve_order_and_gaps() {
    // A straight run from (5, 5) to (35, 5) with a NaN and an infinite thrust in it: the line
    // breaks at those points and goes on after them. Then back to (5, 1): the line is
    // joined in array order, so it runs diagonally back, not sorted by airspeed.
    OperatingState s;
    s.V_design = 12;
    s.T_design = 1;
    for (int i = 0; i <= 30; ++i) {
        s.VELOCITY.push_back(5.0 + i);
        s.T.push_back(5.0);
    }
    s.T[10] = not_a_number;  // at 15 m/s
    s.T[20] = infinity;      // at 25 m/s
    s.VELOCITY.push_back(5);
    s.T.push_back(1);
    s.VELOCITY.push_back(40);  // sets the range: 0..40 m/s, 0..6 N
    s.T.push_back(6);

    Window w(1550, 920);
    redraw_both(w.fig1, w.fig2, s, 30, 5);
    const QImage full = grab(w.fig1, "order_and_gaps_full");
    auto colour_at = [&](double v, double t) { return full.pixelColor(pixel_of(w.fig1, v, t)); };
    const struct {
        double v, t;
        QColor colour;
    } samples[] = {
        // Along the straight run, broken at 15 and 25 m/s.
        {10, 5, plot_grey},
        {15, 5, darkest_grey},
        {20, 5, plot_grey},
        {25, 5, darkest_grey},
        {27.5, 5, plot_grey},
        {33, 5, plot_grey},
        // On the way back from (35, 5) to (5, 1); sorted by airspeed, the line would
        // instead rise at 5 m/s.
        {20, 3, plot_grey},
        {5, 3, darkest_grey},
    };
    for (const auto& sample : samples) {
        QVERIFY2(near_colour(colour_at(sample.v, sample.t), sample.colour),
                 qPrintable(QString("at %1 m/s, %2 N: %3")
                                .arg(sample.v)
                                .arg(sample.t)
                                .arg(describe(colour_at(sample.v, sample.t)))));
    }
}

void tst_plots::cross_outside_zoom_window_is_clipped() {
    // The closest point lies just beyond the zoom window's right edge: the zoom plot shows
    // only the part of the cross that reaches into its plot area.
    Window w(1550, 920);
    const OperatingState s = catalogue_state();
    const double cv = s.V_design + 5.1, ct = s.T_design + 0.5;
    redraw_both(w.fig1, w.fig2, s, cv, ct);
    const QImage zoom = grab(w.fig2, "clipped_cross_zoom");

    const QRect area = w.fig2->axisRect()->rect();
    const int y = static_cast<int>(std::floor(w.fig2->yAxis->coordToPixel(ct)));
    int red_inside = 0, red_outside = 0;
    for (int dy = -15; dy <= 15; ++dy) {
        for (int x = area.right() - 15; x <= area.right() + 25; ++x) {
            if (near_colour(zoom.pixelColor(x, y + dy), indian_red, 20)) {
                // The frame line, centred on the edge, covers area.right() - 1 to + 2.
                if (x < area.right() - 1) {
                    ++red_inside;
                } else if (x > area.right() + 2) {
                    ++red_outside;
                }
            }
        }
    }
    QVERIFY(red_inside > 0);
    QCOMPARE(red_outside, 0);
}

void tst_plots::light_appearance_keeps_plots_dark() {
    Window w(1550, 920);
    set_appearance_mode(AppearanceMode::Light);
    redraw_both(w.fig1, w.fig2, catalogue_state(), 26, 0.7);
    const QImage full = grab(w.fig1, "light_full");
    set_appearance_mode(AppearanceMode::Dark);

    QVERIFY(near_colour(full.pixelColor(3, 3), dark_grey, 0));
    QVERIFY(near_colour(full.pixelColor(pixel_of(w.fig1, 37, 5)), darkest_grey, 0));
    QVERIFY(near_colour(full.pixelColor(pixel_of(w.fig1, 25, 4.5)), accent_blue));
}

// A canvas painted for part of its area, as when a widget lies over it and the paint
// region is several rectangles, draws within that part exactly the pixels of a whole-area
// paint and nothing outside it; painting the rest afterwards gives the whole picture. Both
// for a canvas showing its last replot and for a live one, which draws its plot at paint.
void tst_plots::region_painting_matches_whole_data() {
    QTest::addColumn<bool>("zoom_plot");
    QTest::addColumn<QRegion>("region");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("live");

    // The canvases are 775 x 613: the plot area lies about x 100..700, y 50..600.
    const QRect all(0, 0, 775, 613);
    const QRegion logo = QRegion(all) - QRect(600, 560, 70, 41);
    QTest::newRow("full plot, logo-sized hole over the frame")
        << false << logo << QImage::Format_RGB32 << false;
    QTest::newRow("full plot, same on a translucent surface")
        << false << logo << QImage::Format_ARGB32_Premultiplied << false;
    QTest::newRow("zoom plot, hole through the curve and markers")
        << true << QRegion(all) - QRect(300, 200, 90, 250) << QImage::Format_RGB32 << false;
    QRegion holes(all);
    for (int y = 5; y < 613; y += 57) {
        for (int x = 3; x < 775; x += 61) {
            holes -= QRect(x, y, 1 + x % 17, 2 + y % 13);
        }
    }
    QTest::newRow("full plot, many small holes") << false << holes << QImage::Format_RGB32 << false;
    QTest::newRow("zoom plot, many small holes") << true << holes << QImage::Format_RGB32 << false;
    QTest::newRow("full plot, one rectangle inside")
        << false << QRegion(90, 40, 500, 333) << QImage::Format_RGB32 << false;
    QTest::newRow("live full plot, logo-sized hole over the frame")
        << false << logo << QImage::Format_RGB32 << true;
    QTest::newRow("live zoom plot, many small holes")
        << true << holes << QImage::Format_RGB32 << true;
    QTest::newRow("live full plot, one rectangle inside")
        << false << QRegion(90, 40, 500, 333) << QImage::Format_RGB32 << true;
    QTest::newRow("zoom plot, two disjoint strips")
        << true << (QRegion(0, 0, 775, 100) + QRegion(0, 400, 775, 213)) << QImage::Format_RGB32
        << false;
}

namespace {

// Paints region of the canvas into image at the region's own place: render() puts the
// region's bounding rectangle at the offset it is given.
void render_part(FigureCanvas* fig, QImage* image, const QRegion& region) {
    fig->render(image, region.boundingRect().topLeft(), region);
}

}  // namespace

void tst_plots::region_painting_matches_whole() {
    QFETCH(bool, zoom_plot);
    QFETCH(QRegion, region);
    QFETCH(QImage::Format, format);
    QFETCH(bool, live);

    Window w(1550, 920);
    if (live) {
        redraw_plots(w.fig1, w.fig2, catalogue_state(), 26, 0.7);
    } else {
        redraw_both(w.fig1, w.fig2, catalogue_state(), 26, 0.7);
    }
    FigureCanvas* fig = zoom_plot ? w.fig2 : w.fig1;
    QCOMPARE(fig->live(), live);
    QCOMPARE(fig->size(), QSize(775, 613));
    QVERIFY(region.rectCount() >= 1);

    const QColor unpainted(0xff, 0x00, 0xff);
    QImage whole(fig->size(), format);
    whole.fill(unpainted);
    render_part(fig, &whole, QRegion(fig->rect()));

    QImage part(fig->size(), format);
    part.fill(unpainted);
    render_part(fig, &part, region);
    int differing = 0;
    int outside_painted = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            if (region.contains(QPoint(x, y))) {
                differing += part.pixel(x, y) != whole.pixel(x, y);
            } else {
                outside_painted += part.pixelColor(x, y) != unpainted;
            }
        }
    }
    QCOMPARE(differing, 0);
    QCOMPARE(outside_painted, 0);

    render_part(fig, &part, QRegion(fig->rect()) - region);
    QVERIFY(part == whole);
}

// Redrawing both plots in one call shows the same pictures as the separate calls, on the
// canvases and on screen at once (before any queued event runs), and a failure leaves the
// same canvases unchanged.
void tst_plots::redraw_together_matches_separate_data() {
    QTest::addColumn<OperatingState>("state");
    QTest::addColumn<bool>("fails");

    QTest::newRow("catalogue curve") << catalogue_state() << false;
    QTest::newRow("crossing the design point") << crossing_state() << false;
    OperatingState s = catalogue_state();
    s.T.assign(s.T.size(), not_a_number);
    QTest::newRow("failing at the full plot's ranges") << s << true;
    s = catalogue_state();
    s.V_design = infinity;
    QTest::newRow("failing at the zoom plot's ranges") << s << true;
}

void tst_plots::redraw_together_matches_separate() {
    QFETCH(OperatingState, state);
    QFETCH(bool, fails);

    Window separate(1550, 920);
    Window together(1550, 920);
    const OperatingState earlier = crossing_state();
    redraw_both(separate.fig1, separate.fig2, earlier, 26, 0.7);
    redraw_plots(together.fig1, together.fig2, earlier, 26, 0.7);
    QVERIFY(together.fig1->live());
    QVERIFY(together.fig2->live());
    QCoreApplication::processEvents();
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(ValueError,
                                 redraw_both(separate.fig1, separate.fig2, state, 10, 2));
        QVERIFY_THROWS_EXCEPTION(ValueError,
                                 redraw_plots(together.fig1, together.fig2, state, 10, 2));
    } else {
        redraw_both(separate.fig1, separate.fig2, state, 10, 2);
        redraw_plots(together.fig1, together.fig2, state, 10, 2);
    }

    // What each window shows on screen right now, with no event processed since; then
    // again after the canvases have been painted anew, as when the window is uncovered.
    QScreen* screen = QGuiApplication::primaryScreen();
    const auto shown = [screen](Window& w) {
        return screen->grabWindow(w.window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (const bool repainted : {false, true}) {
        if (repainted) {
            for (Window* w : {&separate, &together}) {
                w->fig1->repaint();
                w->fig2->repaint();
            }
        }
        const QImage shown_separate = shown(separate);
        const QImage shown_together = shown(together);
        QVERIFY(!shown_together.isNull());
        QCOMPARE(shown_together.size(), QSize(1550, 920));
        QVERIFY(shown_together == shown_separate);
        QVERIFY(shown_together.copy(together.fig1->geometry()) ==
                grab(together.fig1, "together_full_shown"));
        QVERIFY(shown_together.copy(together.fig2->geometry()) ==
                grab(together.fig2, "together_zoom_shown"));
        QVERIFY(grab(together.fig1, "together_full") == grab(separate.fig1, "separate_full"));
        QVERIFY(grab(together.fig2, "together_zoom") == grab(separate.fig2, "separate_zoom"));
    }
}

void tst_plots::changed_area_data() {
    QTest::addColumn<PictureParts>("shown");
    QTest::addColumn<PictureParts>("next");
    QTest::addColumn<bool>("part_by_part");
    QTest::addColumn<QRegion>("changed");

    PictureParts base;
    base.fixed = identity_of('F', {775, 613});
    base.add('v', {25}, QRect(100, 0, 10, 600));
    base.add('c', {26, 0.7}, QRect(120, 300, 20, 20));

    QTest::newRow("the same picture") << base << base << true << QRegion();
    PictureParts moved = base;
    moved.parts[0] = {identity_of('v', {12}), QRect(50, 0, 10, 600)};
    QTest::newRow("a part moved: where it was and where it is")
        << base << moved << true << (QRegion(100, 0, 10, 600) + QRegion(50, 0, 10, 600));
    PictureParts minus_zero = base;
    minus_zero.parts[0] = {identity_of('v', {-0.0}), QRect(10, 0, 10, 600)};
    PictureParts plus_zero = base;
    plus_zero.parts[0] = {identity_of('v', {0.0}), QRect(10, 0, 10, 600)};
    QTest::newRow("0 and -0 are different identities")
        << minus_zero << plus_zero << true << QRegion(10, 0, 10, 600);
    PictureParts fewer = base;
    fewer.parts.pop_back();
    QTest::newRow("a part gone") << base << fewer << true << QRegion(120, 300, 20, 20);
    QTest::newRow("a part new") << fewer << base << true << QRegion(120, 300, 20, 20);
    PictureParts other_curve = base;
    other_curve.fixed += "curve";
    QTest::newRow("fixed parts differ: the whole picture")
        << base << other_curve << false << QRegion();
}

void tst_plots::changed_area() {
    QFETCH(PictureParts, shown);
    QFETCH(PictureParts, next);
    QFETCH(bool, part_by_part);
    QFETCH(QRegion, changed);

    const std::optional<QRegion> got = quorrin::changed_area(shown, next);
    QCOMPARE(got.has_value(), part_by_part);
    if (part_by_part) {
        QCOMPARE(*got, changed);
    }
}

void tst_plots::label_area_follows_its_axis_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("a range with longer tick labels") << "range";
    QTest::newRow("a label longer than the plot area") << "label";
    QTest::newRow("a larger tick label font") << "tick font";
    QTest::newRow("more decimals") << "precision";
    QTest::newRow("more ticks") << "tick count";
    QTest::newRow("a narrower canvas") << "size";
}

// Where an axis' labels can lie is measured again whenever what it depends on changes: after
// a change, a canvas that measured before agrees with one that measures for the first time.
void tst_plots::label_area_follows_its_axis() {
    QFETCH(QString, change);
    // A label that fits the plot area, but not a narrower one's, where the canvas narrows.
    const QString label = change == "size" ? QString(40, QLatin1Char('W')) : QStringLiteral("V");
    const auto set_up = [&label](FigureCanvas* fig) {
        fig->resize(775, 613);
        fig->place_plot_area(fig->size());
        for (QCPAxis* axis : {fig->xAxis, fig->yAxis}) {
            axis->setRange(0, 10);
            axis->setLabel(label);
            axis->setTickLabelFont(plot_style::sans_serif_font(10.0, false));
        }
        fig->lay_out();
    };
    const auto apply = [&change](FigureCanvas* fig) {
        for (QCPAxis* axis : {fig->xAxis, fig->yAxis}) {
            if (change == "range") {
                axis->setRange(0, 123456789);
            } else if (change == "label") {
                axis->setLabel(QString(200, QLatin1Char('W')));
            } else if (change == "tick font") {
                axis->setTickLabelFont(plot_style::sans_serif_font(30.0, false));
            } else if (change == "precision") {
                axis->setNumberFormat(QStringLiteral("f"));
                axis->setNumberPrecision(6);
            } else if (change == "tick count") {
                axis->ticker()->setTickCount(400);
            }
        }
        if (change == "size") {
            fig->resize(300, 613);
            fig->place_plot_area(fig->size());
        }
        fig->lay_out();
    };
    FigureCanvas measured;
    set_up(&measured);
    const QRect x_before = measured.label_area(measured.xAxis);
    const QRect y_before = measured.label_area(measured.yAxis);
    apply(&measured);
    FigureCanvas fresh;
    set_up(&fresh);
    apply(&fresh);
    QCOMPARE(measured.label_area(measured.xAxis), fresh.label_area(fresh.xAxis));
    QCOMPARE(measured.label_area(measured.yAxis), fresh.label_area(fresh.yAxis));
    // Each change moves the area of at least one axis: the rows test what they say.
    QVERIFY(x_before != fresh.label_area(fresh.xAxis) || y_before != fresh.label_area(fresh.yAxis));
}

void tst_plots::tick_marks_hold_what_ticks_draw_data() {
    QTest::addColumn<bool>("zoom_plot");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("full plot, airspeed axis") << false << false;
    QTest::newRow("full plot, thrust axis") << false << true;
    QTest::newRow("zoom plot, airspeed axis") << true << false;
    QTest::newRow("zoom plot, thrust axis") << true << true;
}

// Every pixel an axis' tick marks change lies in its tick_marks(), which stays clear of
// where the plot area's elements draw: a part paint of a design point or a closest point
// next to the axis leaves the tick marks out.
void tst_plots::tick_marks_hold_what_ticks_draw() {
    QFETCH(bool, zoom_plot);
    QFETCH(bool, vertical);

    Window w(1550, 920);
    redraw_plots(w.fig1, w.fig2, crossing_state(), 26, 0.7);
    FigureCanvas* fig = zoom_plot ? w.fig2 : w.fig1;
    QCPAxis* axis = vertical ? fig->yAxis : fig->xAxis;
    QImage with_ticks(fig->size(), QImage::Format_RGB32);
    render_part(fig, &with_ticks, QRegion(fig->rect()));
    // Without ticks the tick labels go too: they are left as they were for the comparison.
    axis->setTicks(false);
    QImage without_ticks(fig->size(), QImage::Format_RGB32);
    render_part(fig, &without_ticks, QRegion(fig->rect()));
    axis->setTicks(true);

    const QRegion marks = fig->tick_marks(axis);
    const QRect label_area = fig->label_area(axis);
    int tick_pixels = 0;
    for (int y = 0; y < fig->height(); ++y) {
        for (int x = 0; x < fig->width(); ++x) {
            if (with_ticks.pixel(x, y) != without_ticks.pixel(x, y) && !label_area.contains(x, y)) {
                ++tick_pixels;
                QVERIFY2(marks.contains(QPoint(x, y)),
                         qPrintable(QString("tick pixel %1, %2 outside").arg(x).arg(y)));
            }
        }
    }
    QVERIFY(tick_pixels > 0);
    const QRect reach = fig->axisRect()->rect().adjusted(-1, -2, 1, 1);
    QVERIFY(!marks.intersects(reach));
    QVERIFY(!marks.intersects(label_area));
}

void tst_plots::exact_region_painting_matches_whole_data() {
    QTest::addColumn<bool>("zoom_plot");
    QTest::newRow("full plot") << false;
    QTest::newRow("zoom plot") << true;
}

// A part of a live canvas painted straight onto a surface, with the anchor pixels, comes out
// as that part of the whole picture, pixel for pixel: rectangles at random places and of
// random sizes, most of them cutting lines, markers and text somewhere along their length.
void tst_plots::exact_region_painting_matches_whole() {
    QFETCH(bool, zoom_plot);

    Window w(1550, 920);
    redraw_plots(w.fig1, w.fig2, crossing_state(), 26, 0.7);
    FigureCanvas* fig = zoom_plot ? w.fig2 : w.fig1;
    QVERIFY(fig->live());

    const QColor unpainted(0xff, 0x00, 0xff);
    QImage whole(fig->size(), QImage::Format_RGB32);
    whole.fill(unpainted);
    render_part(fig, &whole, QRegion(fig->rect()));

    QRandomGenerator random(20261221);
    int differing_parts = 0;
    for (int i = 0; i < 60; ++i) {
        const int x = random.bounded(fig->width());
        const int y = random.bounded(fig->height());
        const QRect part(x, y, 1 + random.bounded(fig->width() - x),
                         1 + random.bounded(fig->height() - y));
        const QRegion region = fig->exact_region(part);
        QVERIFY(region.contains(part));
        QImage image(fig->size(), QImage::Format_RGB32);
        image.fill(unpainted);
        // render() paints the region's bounding rectangle at the offset: the whole canvas.
        QCOMPARE(region.boundingRect(), fig->rect());
        render_part(fig, &image, region);
        // Drawn straight, not copied from a buffer rendered whole (which freezes the canvas).
        QVERIFY(fig->live());
        int differing = 0;
        for (const QRect& r : region) {
            for (int py = r.top(); py <= r.bottom(); ++py) {
                for (int px = r.left(); px <= r.right(); ++px) {
                    differing += image.pixel(px, py) != whole.pixel(px, py);
                }
            }
        }
        if (differing > 0) {
            ++differing_parts;
            qWarning() << "part" << part << "differs in" << differing << "pixels";
        }
    }
    QCOMPARE(differing_parts, 0);
}

void tst_plots::repainting_what_changed_matches_redrawing_data() {
    QTest::addColumn<QList<double>>("airspeeds");
    QTest::addColumn<QList<double>>("thrusts");
    QTest::addColumn<bool>("other_curve_last");
    QTest::addColumn<bool>("part_by_part");

    // Design points (airspeed, thrust) redrawn in turn on one window; the closest point
    // follows each design point.
    QTest::newRow("typing an airspeed: in the plot, beyond it, back")
        << QList<double>{25, 255, 25, 2.5} << QList<double>{1, 1, 1, 1} << false << true;
    QTest::newRow("a new design thrust, the zoom outline across the frame")
        << QList<double>{12, 12, 12} << QList<double>{1, 6.5, 0.2} << false << true;
    QTest::newRow("the design point where the curve runs, then at a corner")
        << QList<double>{20, 25, 45, 0} << QList<double>{0.5, 1, 0, 7} << false << true;
    QTest::newRow("not a number and infinity hide the design point, then it returns")
        << QList<double>{25, not_a_number, 30, 25} << QList<double>{1, 1, -infinity, 1} << false
        << true;
    QTest::newRow("a design point far beyond every range, then back")
        << QList<double>{25, 1e9, 1e300, -1e9, 25} << QList<double>{1, 1e9, 1e300, -3e9, 1} << false
        << true;
    QTest::newRow("another propeller's curve: the whole plot again")
        << QList<double>{25, 12} << QList<double>{1, 1} << true << false;
    QTest::newRow("the same design point again: nothing repainted")
        << QList<double>{25, 25, 25} << QList<double>{1, 1, 1} << false << false;
}

// After a run of redraws, where each repaint covers only what moved, the window shows what
// a window drawing the last state alone shows, pixel for pixel.
void tst_plots::repainting_what_changed_matches_redrawing() {
    QFETCH(QList<double>, airspeeds);
    QFETCH(QList<double>, thrusts);
    QFETCH(bool, other_curve_last);
    QFETCH(bool, part_by_part);

    struct PaintRegions : QObject {
        QList<QRegion> regions;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                regions.append(static_cast<QPaintEvent*>(event)->region());
            }
            return false;
        }
    };

    const auto state_at = [](double v, double t, bool other_curve) {
        OperatingState s = crossing_state();
        if (other_curve) {
            for (double& thrust : s.T) {
                thrust *= 0.8;
            }
        }
        s.V_design = v;
        s.T_design = t;
        return s;
    };
    QScreen* screen = QGuiApplication::primaryScreen();
    const auto shown = [screen](Window& w, const QWidget* part) {
        return screen->grabWindow(w.window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(part->geometry());
    };

    Window typed(1550, 920);
    PaintRegions paints;
    typed.fig1->installEventFilter(&paints);
    PaintRegions zoom_paints;
    typed.fig2->installEventFilter(&zoom_paints);
    int part_paints = 0;
    bool previous_drawn = false;
    for (qsizetype i = 0; i < airspeeds.size(); ++i) {
        const bool last = i + 1 == airspeeds.size();
        paints.regions.clear();
        zoom_paints.regions.clear();
        try {
            redraw_plots(typed.fig1, typed.fig2,
                         state_at(airspeeds[i], thrusts[i], last && other_curve_last),
                         airspeeds[i] + 1, thrusts[i] * 0.7);
        } catch (const ValueError&) {
            // The zoom plot cannot be drawn about a design point that is not finite: the
            // full plot is repainted whole, the zoom plot keeps its picture.
            QVERIFY(!std::isfinite(airspeeds[i]) || !std::isfinite(thrusts[i]));
            previous_drawn = false;
            continue;
        }
        // One paint at most: none when the picture stays the same (a design point moving
        // from beyond the ranges to beyond them still).
        QVERIFY(paints.regions.size() <= 1);
        QVERIFY(zoom_paints.regions.size() <= 1);
        // The same state as the one before, drawn in full: neither canvas is repainted. The
        // zoom plot is repainted whole or not at all (after a failed redraw it may still show
        // the picture asked for).
        const bool same_state = i > 0 && previous_drawn && !(last && other_curve_last) &&
                                airspeeds[i] == airspeeds[i - 1] && thrusts[i] == thrusts[i - 1];
        previous_drawn = true;
        if (same_state) {
            QVERIFY(paints.regions.isEmpty());
            QVERIFY(zoom_paints.regions.isEmpty());
        } else if (!zoom_paints.regions.isEmpty()) {
            QCOMPARE(zoom_paints.regions.first(), QRegion(typed.fig2->rect()));
        }
        if (i > 0 && !paints.regions.isEmpty()) {
            const bool whole = paints.regions.first() == QRegion(typed.fig1->rect());
            QCOMPARE(whole, !part_by_part && last);
            part_paints += whole ? 0 : 1;
        }
    }
    QCOMPARE(part_paints > 0, part_by_part);
    const double v = airspeeds.last();
    const double t = thrusts.last();
    Window fresh(1550, 920);
    redraw_plots(fresh.fig1, fresh.fig2, state_at(v, t, other_curve_last), v + 1, t * 0.7);
    QVERIFY(shown(typed, typed.fig1) == shown(fresh, fresh.fig1));
    QVERIFY(shown(typed, typed.fig2) == shown(fresh, fresh.fig2));
    QVERIFY(shown(typed, typed.fig1) == grab(fresh.fig1, "partly_repainted_full"));
}

QTEST_MAIN(tst_plots)
#include "tst_plots.moc"
