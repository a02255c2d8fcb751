/*
 * Checks the layout arithmetic for the main window, the square plot area, point sizes and the logo
 * against figures worked out by hand. Each test is a table of rows and a body that runs once per
 * row, so a new case is usually just a new row. The window tests build on each other: the fitting
 * test first takes a centred geometry from window_geometry, then passes it to fit_window with the
 * screen's free area and the frame. The tests share no state, so none depends on another having
 * run.
 */
#include <QTest>

#include "core/errors.h"
#include "core/geometry.h"

using namespace quorrin;

class tst_geometry : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test finds a test's rows by name, the test's own plus _data. Several slots also bear the
    // name of the function they check, so inside the class a plain call would find the slot; the
    // bodies therefore write quorrin:: in front.
    void window_geometry_data();
    void window_geometry();
    void fit_window_data();
    void fit_window();
    void square_plot_area_data();
    void square_plot_area();
    void points_to_pixels_data();
    void points_to_pixels();
    void logo_fit_data();
    void logo_fit();
    void logo_fit_rejects_empty_canvas_data();
    void logo_fit_rejects_empty_canvas();
};

// The main window's design size is 1550 x 920 device-independent pixels. Screens are given
// in the same units: a 1920 x 1080 screen at scaling 1.25, 1.5 or 2 reports 1536 x 864,
// 1280 x 720 or 960 x 540, and a 2400 x 1350, 2880 x 1620 or 3840 x 2160 one 1920 x 1080.
void tst_geometry::window_geometry_data() {
    QTest::addColumn<double>("screen_width");
    QTest::addColumn<double>("screen_height");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");

    // Each offset is half of what the window leaves free: (1920 - 1550) / 2 = 185 and (1080 - 920)
    // / 2 = 80.
    QTest::newRow("full HD, centred") << 1920.0 << 1080.0 << 185 << 80;
    // (1365 - 1550) / 2 = -92.5 and (767 - 920) / 2 = -76.5; dropping the fraction gives -92 and
    // -76, where rounding down would give -93 and -77.
    QTest::newRow("screen smaller than the window: negative, truncated toward 0")
        << 1365.0 << 767.0 << -92 << -76;
    QTest::newRow("1920 x 1080 at 1.25") << 1536.0 << 864.0 << -7 << -28;
    QTest::newRow("1920 x 1080 at 1.5") << 1280.0 << 720.0 << -135 << -100;
    QTest::newRow("1920 x 1080 at 2") << 960.0 << 540.0 << -295 << -190;
    QTest::newRow("3840 x 2160 at 2") << 1920.0 << 1080.0 << 185 << 80;
    QTest::newRow("odd sizes: halves truncated") << 1551.0 << 921.0 << 0 << 0;
    QTest::newRow("odd sizes below: -0.5 truncated to 0") << 1549.0 << 919.0 << 0 << 0;
}

void tst_geometry::window_geometry() {
    QFETCH(double, screen_width);
    QFETCH(double, screen_height);
    QFETCH(int, x);
    QFETCH(int, y);

    const WindowGeometry g = quorrin::window_geometry(screen_width, screen_height, 1550, 920);
    QCOMPARE(g.x, x);
    QCOMPARE(g.y, y);
    QCOMPARE(g.width, 1550);
    QCOMPARE(g.height, 920);
    // The minimum is the design size even on a screen too small for it; shrinking it is left to
    // fit_window.
    QCOMPARE(g.min_width, 1550);
    QCOMPARE(g.min_height, 920);
}

// The design geometry fitted to the screen's free area with a window manager's frame round
// it (left, top, right, bottom): whole on the screen, the minimum size shrunk with it.
void tst_geometry::fit_window_data() {
    QTest::addColumn<QRect>("screen");  // free area, device-independent pixels
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("window");  // frame's top-left corner, inside size
    const QMargins none;
    const QMargins openbox(1, 20, 1, 5);
    QTest::newRow("full HD holds the design: unchanged")
        << QRect(0, 0, 1920, 1080) << none << QRect(185, 80, 1550, 920);
    QTest::newRow("full HD with a frame: unchanged")
        << QRect(0, 0, 1920, 1080) << openbox << QRect(185, 80, 1550, 920);
    // The frame takes 1 + 1 from the width and 20 + 5 from the height: 1536 - 2 = 1534 and 864 -
    // 25 = 839. The offsets -7 and -28 are pulled back to the corner.
    QTest::newRow("1920 x 1080 at 1.25 with a frame")
        << QRect(0, 0, 1536, 864) << openbox << QRect(0, 0, 1534, 839);
    QTest::newRow("1366 x 768 at 1 with a frame")
        << QRect(0, 0, 1366, 768) << openbox << QRect(0, 0, 1364, 743);
    QTest::newRow("1365 x 767 without a frame: at the corner, not at -92, -76")
        << QRect(0, 0, 1365, 767) << none << QRect(0, 0, 1365, 767);
    // The free area ends at 32 + 1048 = 1080, so the centred y is still 80, already below the
    // panel.
    QTest::newRow("a panel at the top: below it")
        << QRect(0, 32, 1920, 1048) << none << QRect(185, 80, 1550, 920);
    // Centring gives x = (1600 - 1550) / 2 = 25, which stays, and y = (900 - 920) / 2 = -10, which
    // moves down to the panel's edge at 32; the height is cut to the free 868.
    QTest::newRow("a panel at the top of a small screen")
        << QRect(0, 32, 1600, 868) << none << QRect(25, 32, 1550, 868);
    // The two directions are fitted separately: x keeps its centred 185 and the full width, while
    // y goes from -10 to 0 and the height becomes 900 - 25 = 875.
    QTest::newRow("wide enough, too low: only the height shrinks")
        << QRect(0, 0, 1920, 900) << openbox << QRect(185, 0, 1550, 875);
    // Centring over the right edge 1920 + 1366 = 3286 gives x = 868, on the first screen, so the
    // fit has to move the window right to 1920 as well as shrink it.
    QTest::newRow("second screen to the right")
        << QRect(1920, 0, 1366, 768) << none << QRect(1920, 0, 1366, 768);
}

void tst_geometry::fit_window() {
    QFETCH(QRect, screen);
    QFETCH(QMargins, frame);
    QFETCH(QRect, window);
    // The described geometry for the whole screen, then fitted.
    const WindowGeometry design = quorrin::window_geometry(screen.x() + screen.width(),
                                                           screen.y() + screen.height(), 1550, 920);
    const WindowGeometry g =
        quorrin::fit_window(design, {screen.x(), screen.y(), screen.width(), screen.height()},
                            {frame.left(), frame.top(), frame.right(), frame.bottom()});
    // The position is that of the frame's outer corner but the size is the inside one, which is
    // why the outer rectangle below adds the margins to the size only and leaves x and y alone.
    QCOMPARE(QRect(g.x, g.y, g.width, g.height), window);
    QCOMPARE(g.min_width, g.width);
    QCOMPARE(g.min_height, g.height);
    // The frame lies wholly inside the free area.
    const QRect outer(g.x, g.y, g.width + frame.left() + frame.right(),
                      g.height + frame.top() + frame.bottom());
    QVERIFY2(screen.contains(outer), qPrintable(QString("%1,%2 %3 x %4")
                                                    .arg(outer.x())
                                                    .arg(outer.y())
                                                    .arg(outer.width())
                                                    .arg(outer.height())));
}

void tst_geometry::square_plot_area_data() {
    QTest::addColumn<double>("figure_width");
    QTest::addColumn<double>("figure_height");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("side");

    // Reserved box of 775 x 613: left 155, width 465, bottom 134.86, height 429.1.
    // The height limits; the square is centred horizontally in the box.
    QTest::newRow("default canvas, height limits")
        << 775.0 << 613.0 << 155.0 + (465.0 - 429.1) / 2 << 613.0 - 134.86 - 429.1 << 429.1;
    // Box 600 x 700 for 1000 x 1000: the width limits; centred vertically.
    QTest::newRow("square figure, width limits")
        << 1000.0 << 1000.0 << 200.0 << 1000.0 - 220.0 - 50.0 - 600.0 << 600.0;
    // Box exactly square: 0.6 w == 0.7 h.
    QTest::newRow("box exactly square")
        << 700.0 << 600.0 << 140.0 << 600.0 - 132.0 - 420.0 << 420.0;
    // The box is 60 x 700, so the side is 60 and the 640 left over is split into 320 above and
    // below: top = 1000 - 220 - 320 - 60 = 400.
    QTest::newRow("tall narrow figure")
        << 100.0 << 1000.0 << 20.0 << 1000.0 - 220.0 - 320.0 - 60.0 << 60.0;
    QTest::newRow("empty figure") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void tst_geometry::square_plot_area() {
    QFETCH(double, figure_width);
    QFETCH(double, figure_height);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, side);

    const RectF r = quorrin::square_plot_area(figure_width, figure_height);
    constexpr double eps = 1e-9;
    QVERIFY2(std::abs(r.left - left) < eps, qPrintable(QString::number(r.left, 'g', 17)));
    QVERIFY2(std::abs(r.top - top) < eps, qPrintable(QString::number(r.top, 'g', 17)));
    QVERIFY2(std::abs(r.width - side) < eps, qPrintable(QString::number(r.width, 'g', 17)));
    QCOMPARE(r.height, r.width);
    // The square never leaves the reserved box.
    QVERIFY(r.left >= 0.2 * figure_width - eps);
    // The box spans 0.2 to 0.8 of the width and, measured up from the bottom, 0.22 to 0.92 of the
    // height. As top counts downwards, the vertical bounds are subtracted from the figure's
    // height.
    QVERIFY(r.left + r.width <= 0.8 * figure_width + eps);
    QVERIFY(r.top >= figure_height - 0.92 * figure_height - eps);
    QVERIFY(r.top + r.height <= figure_height - 0.22 * figure_height + eps);
}

void tst_geometry::points_to_pixels_data() {
    QTest::addColumn<double>("points");
    QTest::addColumn<double>("pixels");

    // 100 dots per inch, 72 points per inch.
    QTest::newRow("one inch") << 72.0 << 100.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("line width 3") << 3.0 << 300.0 / 72.0;
    QTest::newRow("tick length 20") << 20.0 << 2000.0 / 72.0;
    QTest::newRow("label font 30") << 30.0 << 3000.0 / 72.0;
    QTest::newRow("cross size 15") << 15.0 << 1500.0 / 72.0;
}

void tst_geometry::points_to_pixels() {
    QFETCH(double, points);
    QFETCH(double, pixels);
    // The expected values are themselves rounded quotients, such as 300 / 72 = 4.1667, so the
    // comparison allows a tiny absolute difference.
    QVERIFY(std::abs(quorrin::points_to_pixels(points) - pixels) < 1e-12);
}

void tst_geometry::logo_fit_data() {
    QTest::addColumn<int>("canvas_width");
    QTest::addColumn<int>("canvas_height");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("centre_x");
    QTest::addColumn<int>("centre_y");

    QTest::newRow("square logo on a wide canvas: height limits")
        << 70 << 41 << 1.0 << 41 << 41 << 35 << 20;
    // 70 / 41 = 1.71 is above 1.5, so the height fills the canvas and the width is 41 x 1.5 =
    // 61.5, cut to 61. The centre is the canvas's, 41 / 2 giving 20.
    QTest::newRow("ratio 1.5 on a wider canvas: width truncated")
        << 70 << 41 << 1.5 << 61 << 41 << 35 << 20;
    // 60 / 41 = 1.46 is below 1.5, so the width fills the canvas and the height is 60 / 1.5 = 40.
    QTest::newRow("ratio 1.5 on a narrower canvas: width limits, height truncated")
        << 60 << 41 << 1.5 << 60 << 40 << 30 << 20;
    QTest::newRow("equal ratios take the width-limited branch")
        << 40 << 40 << 1.0 << 40 << 40 << 20 << 20;
}

void tst_geometry::logo_fit() {
    QFETCH(int, canvas_width);
    QFETCH(int, canvas_height);
    QFETCH(double, ratio);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, centre_x);
    QFETCH(int, centre_y);

    const LogoFit fit = quorrin::logo_fit(canvas_width, canvas_height, ratio);
    QCOMPARE(fit.width, width);
    QCOMPARE(fit.height, height);
    QCOMPARE(fit.centre_x, centre_x);
    QCOMPARE(fit.centre_y, centre_y);
}

void tst_geometry::logo_fit_rejects_empty_canvas_data() {
    QTest::addColumn<int>("canvas_width");
    QTest::addColumn<int>("canvas_height");
    // One bad side is enough to be refused, so each zero row keeps the other side valid.
    QTest::newRow("zero width") << 0 << 41;
    QTest::newRow("zero height") << 70 << 0;
    QTest::newRow("negative") << -5 << 10;
}

void tst_geometry::logo_fit_rejects_empty_canvas() {
    QFETCH(int, canvas_width);
    QFETCH(int, canvas_height);
    // The ratio is a valid 1.0, which leaves the canvas size as the only cause for the exception.
    QVERIFY_THROWS_EXCEPTION(GeometryError, quorrin::logo_fit(canvas_width, canvas_height, 1.0));
}

QTEST_APPLESS_MAIN(tst_geometry)
#include "tst_geometry.moc"
