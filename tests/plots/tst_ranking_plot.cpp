// The ranking plot rendered offscreen: an image of the requested size with the design
// point's blue reference lines and the first candidates' curve colours, a PDF file, and a
// plot that cannot be written leaving nothing behind.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "core/closest_point.h"
#include "core/errors.h"
#include "core/ranking.h"
#include "core/selection/answer.h"
#include "plots/plot_style.h"
#include "plots/ranking_plot.h"

using namespace quorrin;

namespace {

// Three propellers of a ten-row curve each (RPM 5000, 6000, 7000), airspeed 10 to 55 mph.
PropTables three_propellers() {
    PropTables t;
    for (int p = 0; p < 3; ++p) {
        t.DIAMETER.push_back(Cell{Cell::Kind::Number, 8.0 + p, {}});
        t.PITCH.push_back(Cell{Cell::Kind::Text, 0.0, "6"});
        t.STARTNUM.values.push_back(1 + 10 * p);
        t.ENDNUM.values.push_back(10 + 10 * p);
        for (int j = 0; j < 10; ++j) {
            t.V.values.push_back(10 + 5 * j);
            t.RPM.values.push_back(5000 + 1000 * p);
            t.HP.values.push_back(0.05 + 0.02 * p);
            t.EFF.values.push_back(0.3 + 0.04 * j - 0.003 * j * j);
        }
    }
    t.V.whole = t.HP.whole = t.EFF.whole = false;
    return t;
}

// Pixels of exactly this colour.
int count_colour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
        }
    }
    return n;
}

// The closest-order answer at 1 N, 12 m/s with the plot's candidates among the first
// `shown` rows.
selection::Answer answer_for(const selection::Catalogue& catalogue, std::size_t shown) {
    selection::Query query;
    query.points = {{1.0, 12.0, 1.225}};
    query.shown = shown;
    query.plot = true;
    return selection::answer(catalogue, query);
}

}  // namespace

class tst_ranking_plot : public QObject {
    Q_OBJECT

  private slots:
    void png_data();
    void png();
    void pdf();
    void unwritable_file();

  private:
    QTemporaryDir dir_;
};

void tst_ranking_plot::png_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("most");
    QTest::newRow("default size, every candidate") << QSize(1200, 900) << 6;
    QTest::newRow("small and wide, two candidates") << QSize(500, 300) << 2;
    QTest::newRow("tall") << QSize(400, 800) << 3;
}

void tst_ranking_plot::png() {
    QFETCH(QSize, size);
    QFETCH(int, most);
    const selection::Catalogue catalogue = selection::catalogue_of(three_propellers());
    const selection::Answer answer = answer_for(catalogue, static_cast<std::size_t>(most));
    const QString path =
        dir_.filePath(QString("plot-%1x%2.png").arg(size.width()).arg(size.height()));
    save_ranking_plot(path.toStdString(), PlotFormat::png, size.width(), size.height(), answer);
    const QImage image(path);
    QCOMPARE(image.size(), size);
    // The reference lines are drawn in the window's blue, solid enough to hold pixels of
    // exactly that colour along their length.
    QVERIFY2(count_colour(image, plot_style::accent_blue.rgb()) > size.height() / 4,
             qPrintable(QString::number(count_colour(image, plot_style::accent_blue.rgb()))));
    // Each drawn candidate in its colour; the next colour only when there are more.
    const int drawn = std::min(most, 3);
    for (int k = 0; k < drawn; ++k) {
        QVERIFY2(count_colour(image, ranking_curve_colours[static_cast<std::size_t>(k)]) > 20,
                 qPrintable(QString("candidate %1").arg(k + 1)));
    }
    QCOMPARE(count_colour(image, ranking_curve_colours[static_cast<std::size_t>(drawn)]), 0);
}

void tst_ranking_plot::pdf() {
    const selection::Catalogue catalogue = selection::catalogue_of(three_propellers());
    const QString path = dir_.filePath("plot.pdf");
    save_ranking_plot(path.toStdString(), PlotFormat::pdf, 800, 600, answer_for(catalogue, 6));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.size() > 1000);
    QCOMPARE(file.read(5), QByteArray("%PDF-"));
}

void tst_ranking_plot::unwritable_file() {
    const selection::Catalogue catalogue = selection::catalogue_of(three_propellers());
    const selection::Answer answer = answer_for(catalogue, 6);
    const QString path = dir_.filePath("missing-folder/plot.png");
    QVERIFY_THROWS_EXCEPTION(
        IoError, save_ranking_plot(path.toStdString(), PlotFormat::png, 300, 200, answer));
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_MAIN(tst_ranking_plot)
#include "tst_ranking_plot.moc"
