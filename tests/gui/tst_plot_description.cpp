// The sentence that tells a screen reader what a plot shows.
#include <QTest>
#include <limits>

#include "gui/state/plot_description.h"

Q_DECLARE_METATYPE(quorrin::PlotView)

class TestPlotDescription : public QObject {
    Q_OBJECT
  private slots:
    void describe_plot_data() {
        QTest::addColumn<quorrin::PlotView>("view");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full plot")
            << quorrin::PlotView{0, 60, 0, 8, 25, 1, 25.1009, 0.99936}
            << "Airspeed 0 to 60 m/s, thrust 0 to 8 N; design point 25 m/s and 1 N; closest "
               "point 25.1 m/s and 1.0 N, 0.1 from the design point";
        QTest::newRow("zoom plot, closest point below and left")
            << quorrin::PlotView{20, 30, 0, 2, 25, 1, 23.456789, 0.7}
            << "Airspeed 20 to 30 m/s, thrust 0 to 2 N; design point 25 m/s and 1 N; closest "
               "point 23.5 m/s and 0.7 N, 1.6 from the design point";
        QTest::newRow("closest point on the design, limits rounded")
            << quorrin::PlotView{0, 58.12345, 0, 8.26, 10, 2, 10, 2}
            << "Airspeed 0 to 58.1 m/s, thrust 0 to 8.3 N; design point 10 m/s and 2 N; "
               "closest point 10.0 m/s and 2.0 N, 0 from the design point";
        QTest::newRow("design point as typed, to four digits")
            << quorrin::PlotView{-5, 5, 0.225, 2.225, 0.125, 1.225, 0.03, 1.2}
            << "Airspeed -5 to 5 m/s, thrust 0.2 to 2.2 N; design point 0.125 m/s and 1.225 N; "
               "closest point 0.03 m/s and 1.2 N, 0.1 from the design point";
        QTest::newRow("reversed axis runs from its start")
            << quorrin::PlotView{30, 20, 2, 0, 25, 1, 25, 1}
            << "Airspeed 30 to 20 m/s, thrust 2 to 0 N; design point 25 m/s and 1 N; closest "
               "point 25.0 m/s and 1.0 N, 0 from the design point";
        QTest::newRow("small values keep a significant digit, no negative zero")
            << quorrin::PlotView{-0.01, 0.02, 0, 0.0012, 0.01, 0.0006, -0.0004, 0.0006}
            << "Airspeed -0.01 to 0.02 m/s, thrust 0 to 0.001 N; design point 0.01 m/s and "
               "0.0006 N; closest point -0.0004 m/s and 0.0006 N, 0.01 from the design point";
        QTest::newRow("huge values in short form")
            << quorrin::PlotView{0, 1.5e12, 0, 2e5, 1e6, 1, 1e6, 2}
            << "Airspeed 0 to 1.5e+12 m/s, thrust 0 to 2e+05 N; design point 1e+06 m/s and 1 N; "
               "closest point 1e+06 m/s and 2.0 N, 1.0 from the design point";
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("no point to show")
            << quorrin::PlotView{0, 1, 0, 1, nan, 1, 25, nan}
            << "Airspeed 0 to 1 m/s, thrust 0 to 1 N; design point none m/s and 1 N; closest "
               "point none";
    }
    void describe_plot() {
        QFETCH(quorrin::PlotView, view);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(quorrin::describe_plot(view)), expected);
    }
};

QTEST_GUILESS_MAIN(TestPlotDescription)
#include "tst_plot_description.moc"
