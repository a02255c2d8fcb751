// The hover plot rendered offscreen from a hover answer: each candidate's static thrust
// curve passes through its hover mark on the line of one rotor's thrust, its power mark
// sits on its power curve at the hover RPM, both areas share the RPM range, and the file is
// written whole or not at all.

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "core/errors.h"
#include "core/selection/answer.h"
#include "plots/hover_plot.h"
#include "plots/ranking_plot.h"
#include "static_books.h"

using namespace quorrin;

namespace {

constexpr double rho = 1.225;
const double rotor_thrust = 1.2 * standard_gravity / 4;

// Three 10 in propellers measured from 2000 to 7000 RPM: at 2.942 N a rotor the first hovers
// at 4956 RPM for 40.3 W, the second, of more thrust, at 4344 RPM for 39.9 W, the third at
// 5837 RPM for 52.9 W; a fourth without static data.
selection::Catalogue catalogue() {
    const std::vector<StaticPoint> a{{2000, 0.45, 2.6}, {4000, 1.9, 21}, {7000, 6.0, 116}};
    const std::vector<StaticPoint> b{{2000, 0.6, 3.6}, {4000, 2.5, 31}, {7000, 7.6, 175}};
    const std::vector<StaticPoint> c{{2000, 0.3, 2.0}, {4000, 1.3, 16}, {7000, 4.4, 95}};
    selection::Catalogue out =
        selection::catalogue_of(static_books::static_book({a, b, c, {}}), "hover.xlsx");
    out.names = {"A", "B", "C", "none"};
    return out;
}

selection::Answer hover_answer(const selection::Catalogue& book) {
    selection::Query query;
    query.points = {DesignPoint{0, 0, rho}};
    query.order = selection::Order::hover;
    query.lift.mass = 1.2;
    query.lift.rotors = 4;
    query.plot = true;
    return selection::answer(book, query);
}

bool is(const QImage& image, int x, int y, QRgb colour) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
}

// Pixels of a colour within r pixels of a point.
int near(const QImage& image, QPointF at, QRgb colour, int r) {
    int count = 0;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            count += is(image, static_cast<int>(at.x()) + dx, static_cast<int>(at.y()) + dy, colour)
                         ? 1
                         : 0;
        }
    }
    return count;
}

}  // namespace

class tst_hover_plot : public QObject {
    Q_OBJECT

  private slots:
    void marks_on_the_curves_data();
    void marks_on_the_curves();
    void files();

  private:
    QTemporaryDir dir_;
};

void tst_hover_plot::marks_on_the_curves_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << QSize(1200, 900);
    QTest::newRow("small") << QSize(640, 480);
}

void tst_hover_plot::marks_on_the_curves() {
    QFETCH(QSize, size);
    const selection::Catalogue book = catalogue();
    const selection::Answer answer = hover_answer(book);
    const std::vector<HoverPlotCandidate> drawn = hover_plot_candidates(answer);
    // The three with static data, by shaft power.
    QCOMPARE(drawn.size(), std::size_t(3));
    QCOMPARE(drawn[0].name, std::string("B"));
    QCOMPARE(drawn[1].name, std::string("A"));
    QCOMPARE(drawn[2].name, std::string("C"));
    QVERIFY(std::abs(drawn[0].hover_rpm - 4344.104) < 0.01);
    QVERIFY(std::abs(drawn[1].hover_power - 40.2855) < 0.001);
    for (const HoverPlotCandidate& c : drawn) {
        QVERIFY(c.rpm.size() > 3);
        QVERIFY(c.hover_rpm > 2000 && c.hover_rpm < 7000);
    }

    QCustomPlot fig;
    const StackedAreas areas =
        build_hover_plot(fig, size.width(), size.height(), rotor_thrust, drawn);
    const QImage image = fig.toPixmap(size.width(), size.height()).toImage();
    QCOMPARE(image.size(), size);
    const auto pixel = [](QCPAxisRect* rect, double x, double y) {
        return QPointF(rect->axis(QCPAxis::atBottom)->coordToPixel(x),
                       rect->axis(QCPAxis::atLeft)->coordToPixel(y));
    };
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const QRgb colour = ranking_curve_colours[i];
        const HoverPlotCandidate& c = drawn[i];
        // The hover mark on the rotor's thrust, in the candidate's colour, with its curve
        // reaching it.
        const QPointF mark = pixel(areas.upper, c.hover_rpm, rotor_thrust);
        QVERIFY(areas.upper->rect().contains(mark.toPoint()));
        QVERIFY2(is(image, static_cast<int>(std::lround(mark.x())),
                    static_cast<int>(std::lround(mark.y())), colour) ||
                     near(image, mark, colour, 3) > 10,
                 qPrintable(QString("candidate %1: no mark at its hover RPM").arg(i + 1)));
        const QPointF power = pixel(areas.lower, c.hover_rpm, c.hover_power);
        QVERIFY(areas.lower->rect().contains(power.toPoint()));
        QVERIFY2(near(image, power, colour, 3) > 10,
                 qPrintable(QString("candidate %1: no power mark").arg(i + 1)));
        // The curves reach the fastest static point, away from the marks and the legend.
        QVERIFY(near(image, pixel(areas.upper, c.rpm.back(), c.thrust.back()), colour, 3) > 0);
        QVERIFY(near(image, pixel(areas.lower, c.rpm.back(), c.power.back()), colour, 3) > 0);
    }
    // The same RPM range in both areas, fitted to what is drawn.
    QCOMPARE(areas.upper->axis(QCPAxis::atBottom)->range(),
             areas.lower->axis(QCPAxis::atBottom)->range());
    QVERIFY(areas.upper->axis(QCPAxis::atBottom)->range().lower < 2000);
    QVERIFY(areas.upper->axis(QCPAxis::atBottom)->range().upper > 7000);
}

void tst_hover_plot::files() {
    const selection::Catalogue book = catalogue();
    const selection::Answer answer = hover_answer(book);
    const QString path = dir_.filePath("missing-folder/plot.png");
    QVERIFY_THROWS_EXCEPTION(IoError, save_hover_plot(path.toStdString(), PlotFormat::png, 300, 200,
                                                      rotor_thrust, hover_plot_candidates(answer)));
    QVERIFY(!QFileInfo::exists(path));
    for (const auto& [name, format, magic] :
         {std::tuple{"plot.pdf", PlotFormat::pdf, QByteArray("%PDF-")},
          std::tuple{"plot.png", PlotFormat::png, QByteArray("\x89PNG")}}) {
        const QString good = dir_.filePath(name);
        save_hover_plot(good.toStdString(), format, 600, 400, rotor_thrust,
                        hover_plot_candidates(answer));
        QFile file(good);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(magic.size()), magic);
    }
}

QTEST_MAIN(tst_hover_plot)
#include "tst_hover_plot.moc"
