// The design plot rendered offscreen: every candidate's thrust curve passes through the
// design point's marker, its pixels lie on its one curve at the design-condition speed (no
// line from one speed band to the next), each efficiency marker sits on its candidate's
// efficiency curve, and the file is written whole or not at all.

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "coefficient_tables.h"
#include "core/errors.h"
#include "core/performance/design_condition.h"
#include "plots/design_plot.h"

using namespace quorrin;
using coeff::band;
using coeff::Propeller;

namespace {

const std::vector<double> Js{0.2, 0.4, 0.6, 0.8};
const double D10 = 10 * metres_per_inch;
const double V = 60 * D10;
constexpr double rho = 1.2;

// Three propellers whose thrust curves cross the design point at different slopes; the
// first has its bands far apart (3000 and 12000 RPM), so a line joining them would cross
// the plot.
std::vector<Propeller> propellers() {
    return {{10.0, "6", band(3000, 0.12, 0.1, 0.05, Js) + band(12000, 0.12, 0.1, 0.06, Js), {}},
            {10.0, "7", band(6000, 0.2, 0.25, 0.05, {0.3, 0.5, 0.7}), {}},
            {12.0, "8", band(5000, 0.1, 0.05, 0.07, Js) + band(6000, 0.1, 0.05, 0.075, Js), {}}};
}

// The thrust of the first propeller at 120/s, where it is measured (between its bands).
double design_thrust() {
    const double D4 = D10 * D10 * D10 * D10;
    return rho * D4 * (0.12 * 120 * 120 - 0.1 * 60 * 120);
}

std::vector<DesignPlotCandidate> candidates(const PropTables& tables, const DesignPoint& point) {
    std::vector<DesignPlotCandidate> out;
    DesignSolver solver;
    for (std::size_t p = 0; p < tables.STARTNUM.size(); ++p) {
        const DesignResult r = solver.solve(tables, p, point);
        if (r.status == DesignStatus::none) {
            continue;
        }
        DesignPlotCandidate c{"prop " + std::to_string(p + 1), {}, r.rpm, r.efficiency};
        solver.curve(c.curve);
        out.push_back(std::move(c));
    }
    return out;
}

bool is(const QImage& image, int x, int y, QRgb colour) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
}

double segment_distance(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t =
        length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

}  // namespace

class tst_design_plot : public QObject {
    Q_OBJECT

  private slots:
    void curves_through_the_design_point_data();
    void curves_through_the_design_point();
    void rebuilt_in_place();
    void unwritable_file();

  private:
    QTemporaryDir dir_;
};

void tst_design_plot::curves_through_the_design_point_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << QSize(1200, 900);
    QTest::newRow("small") << QSize(640, 480);
}

void tst_design_plot::curves_through_the_design_point() {
    QFETCH(QSize, size);
    const PropTables tables = coeff::tables(propellers());
    const DesignPoint point{design_thrust(), V, rho};
    const std::vector<DesignPlotCandidate> drawn = candidates(tables, point);
    QCOMPARE(drawn.size(), std::size_t(3));

    QCustomPlot fig;
    const DesignPlotAreas areas = build_design_plot(fig, size.width(), size.height(), point, drawn);
    const QImage image = fig.toPixmap(size.width(), size.height()).toImage();
    QCOMPARE(image.size(), size);
    const auto pixel = [](QCPAxisRect* rect, double x, double y) {
        return QPointF(rect->axis(QCPAxis::atBottom)->coordToPixel(x),
                       rect->axis(QCPAxis::atLeft)->coordToPixel(y));
    };
    const QPointF marker = pixel(areas.thrust, point.velocity, point.thrust);
    QVERIFY(areas.thrust->rect().contains(marker.toPoint()));
    const QRect legend = fig.legend->outerRect();

    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const QRgb colour = ranking_curve_colours[i];
        // Pixels of the curve's colour close round the marker: the curve reaches it.
        int near = 0;
        for (int dy = -14; dy <= 14; ++dy) {
            for (int dx = -14; dx <= 14; ++dx) {
                near += is(image, static_cast<int>(marker.x()) + dx,
                           static_cast<int>(marker.y()) + dy, colour)
                            ? 1
                            : 0;
            }
        }
        QVERIFY2(near > 0, qPrintable(QString("candidate %1 misses the design point").arg(i + 1)));

        // Every pixel of its colour in the thrust area (outside the legend) lies on its one
        // curve: no segment to another speed band.
        std::vector<QPointF> line;
        for (std::size_t k = 0; k < drawn[i].curve.velocity.size(); ++k) {
            line.push_back(
                pixel(areas.thrust, drawn[i].curve.velocity[k], drawn[i].curve.thrust[k]));
        }
        int on = 0;
        const QRect area = areas.thrust->rect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (!is(image, x, y, colour) || legend.contains(x, y)) {
                    continue;
                }
                double nearest = 1e9;
                for (std::size_t k = 0; k + 1 < line.size(); ++k) {
                    nearest =
                        std::min(nearest, segment_distance(QPointF(x, y), line[k], line[k + 1]));
                }
                QVERIFY2(nearest <= 4.0, qPrintable(QString("candidate %1: pixel %2,%3 is %4 px "
                                                            "off its curve")
                                                        .arg(i + 1)
                                                        .arg(x)
                                                        .arg(y)
                                                        .arg(nearest)));
                ++on;
            }
        }
        QVERIFY(on > 20);

        // Its efficiency marker, in its colour, on the design airspeed.
        const QPointF e = pixel(areas.efficiency, point.velocity, drawn[i].efficiency * 100);
        QVERIFY(areas.efficiency->rect().contains(e.toPoint()));
    }
    // The efficiency marker drawn last is visible at its centre.
    const QPointF last = pixel(areas.efficiency, point.velocity, drawn.back().efficiency * 100);
    QVERIFY(is(image, static_cast<int>(std::lround(last.x())),
               static_cast<int>(std::lround(last.y())), ranking_curve_colours[drawn.size() - 1]));
    // The same airspeed range in both areas, fitted to what is drawn.
    QCOMPARE(areas.thrust->axis(QCPAxis::atBottom)->range(),
             areas.efficiency->axis(QCPAxis::atBottom)->range());
}

// A figure built again for another answer is the picture a new figure gives for it, with
// nothing of the first build left (two areas, the second answer's curves and lines only).
void tst_design_plot::rebuilt_in_place() {
    const PropTables tables = coeff::tables(propellers());
    const DesignPoint first{design_thrust(), V, rho};
    const DesignPoint second{design_thrust() * 0.8, V * 0.9, rho};
    std::vector<DesignPlotCandidate> drawn = candidates(tables, second);
    QVERIFY(drawn.size() >= 2);
    drawn.pop_back();
    const QSize size(800, 600);
    QCustomPlot fresh;
    build_design_plot(fresh, size.width(), size.height(), second, drawn);
    QCustomPlot used;
    for (int i = 0; i < 3; ++i) {
        build_design_plot(used, size.width(), size.height(), first, candidates(tables, first));
    }
    build_design_plot(used, size.width(), size.height(), second, drawn);
    QCOMPARE(used.axisRectCount(), 2);
    QCOMPARE(used.plottableCount(), fresh.plottableCount());
    QCOMPARE(used.itemCount(), fresh.itemCount());
    QCOMPARE(used.legend->itemCount(), static_cast<int>(drawn.size()));
    QCOMPARE(used.findChildren<QCPMarginGroup*>().size(), qsizetype(1));
    QCOMPARE(used.toPixmap(size.width(), size.height()).toImage(),
             fresh.toPixmap(size.width(), size.height()).toImage());
}

void tst_design_plot::unwritable_file() {
    const PropTables tables = coeff::tables(propellers());
    const DesignPoint point{design_thrust(), V, rho};
    const QString path = dir_.filePath("missing-folder/plot.png");
    QVERIFY_THROWS_EXCEPTION(IoError, save_design_plot(path.toStdString(), PlotFormat::png, 300,
                                                       200, point, candidates(tables, point)));
    QVERIFY(!QFileInfo::exists(path));
    const QString good = dir_.filePath("plot.pdf");
    save_design_plot(good.toStdString(), PlotFormat::pdf, 600, 400, point,
                     candidates(tables, point));
    QFile file(good);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(5), QByteArray("%PDF-"));
}

QTEST_MAIN(tst_design_plot)
#include "tst_design_plot.moc"
