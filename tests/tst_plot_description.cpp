// The sentence that tells a screen reader what a plot shows.
#include <QTest>
#include <limits>

#include "core/plot_description.h"

// Lets QtTest store the struct in a data column; it must stand at global scope, ahead of addColumn
// and QFETCH.
Q_DECLARE_METATYPE(quorrin::PlotView)

class TestPlotDescription : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this first, then describe_plot once per row. The values are the airspeed range,
    // the thrust range, the design point and the closest point, airspeed before thrust in both
    // points.
    void describe_plot_data() {
        QTest::addColumn<quorrin::PlotView>("view");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full plot")
            << quorrin::PlotView{0, 60, 0, 8, 25, 1, 25.1, 0.9994}
            << "Airspeed 0 to 60 m/s, thrust 0 to 8 N; design 25 m/s, 1 N; closest point "
               "25.1 m/s, 0.9994 N, 0.1 m/s and -0.0006 N from the design";
        // Numbers carry four significant digits, and the difference is taken before rounding:
        // 23.456789 - 25 gives -1.543, while the rounded 23.46 would give -1.54.
        QTest::newRow("zoom plot, closest point below and left")
            << quorrin::PlotView{20, 30, 0, 2, 25, 1, 23.456789, 0.75}
            << "Airspeed 20 to 30 m/s, thrust 0 to 2 N; design 25 m/s, 1 N; closest point "
               "23.46 m/s, 0.75 N, -1.543 m/s and -0.25 N from the design";
        QTest::newRow("closest point on the design")
            << quorrin::PlotView{0, 58.12345, 0, 8.25, 10, 2, 10, 2}
            << "Airspeed 0 to 58.12 m/s, thrust 0 to 8.25 N; design 10 m/s, 2 N; closest point "
               "10 m/s, 2 N, 0 m/s and 0 N from the design";
        // The limits are printed in the order given, not sorted, so 30 comes before 20.
        QTest::newRow("reversed axis runs from its start")
            << quorrin::PlotView{30, 20, 2, 0, 25, 1, 25, 1}
            << "Airspeed 30 to 20 m/s, thrust 2 to 0 N; design 25 m/s, 1 N; closest point "
               "25 m/s, 1 N, 0 m/s and 0 N from the design";
        QTest::newRow("large and tiny values")
            << quorrin::PlotView{0, 1.5e12, 0, 2.5e-7, 1e6, 1e-7, 1e6, 2e-7}
            << "Airspeed 0 to 1.5e+12 m/s, thrust 0 to 2.5e-07 N; design 1e+06 m/s, 1e-07 N; "
               "closest point 1e+06 m/s, 2e-07 N, 0 m/s and 1e-07 N from the design";
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // A NaN design airspeed becomes "none" with its unit kept. One NaN coordinate in the
        // closest point replaces that whole clause, so the valid 25 and both differences
        // disappear.
        QTest::newRow("no point to show")
            << quorrin::PlotView{0, 1, 0, 1, nan, 1, 25, nan}
            << "Airspeed 0 to 1 m/s, thrust 0 to 1 N; design none m/s, 1 N; closest point none";
    }
    void describe_plot() {
        QFETCH(quorrin::PlotView, view);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(quorrin::describe_plot(view)), expected);
    }
};

QTEST_GUILESS_MAIN(TestPlotDescription)
#include "tst_plot_description.moc"
