// The sentences that tell a screen reader what a plot shows.
#include <QRegularExpression>
#include <QTest>
#include <limits>

#include "gui/state/plot_description.h"

// Pins the exact wording that describe_plot and describe_plot_briefly give for a PlotView. A data
// slot fills a table with a view, its full text and its brief text, and Qt Test runs the check
// slot once per row. Declaring the metatype lets a PlotView be stored in that table.
Q_DECLARE_METATYPE(quorrin::PlotView)

class TestPlotDescription : public QObject {
    Q_OBJECT
  private slots:
    // The whole description, in words that speech reads as written: units spelt out,
    // sentences instead of semicolons, "minus" for a sign, powers of ten in words.
    void describe_plot_data() {
        // Rows must stream their values in this column order and with these types, and the names
        // must match the QFETCH calls.
        QTest::addColumn<quorrin::PlotView>("view");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("brief");
        // The eight numbers are the airspeed limits, the thrust limits, the design point and the
        // closest point, airspeed before thrust in each pair.
        QTest::newRow("full plot")
            << quorrin::PlotView{0, 60, 0, 8, 25, 1, 25.1009, 0.99936}
            << "Airspeed 0 to 60 metres per second, thrust 0 to 8 newtons. Design point 25 "
               "metres per second and 1 newton. Closest point 25.1 metres per second and 1.0 "
               "newtons, 0.1 from the design point."
            << "Closest point 0.1 from the design point.";
        // The distance combines both axes as plain numbers: differences of 1.543 and 0.3 give
        // 1.572, read as 1.6. Airspeed alone would give 1.5.
        QTest::newRow("zoom plot, closest point below and left")
            << quorrin::PlotView{20, 30, 0, 2, 25, 1, 23.456789, 0.7}
            << "Airspeed 20 to 30 metres per second, thrust 0 to 2 newtons. Design point 25 "
               "metres per second and 1 newton. Closest point 23.5 metres per second and 0.7 "
               "newtons, 1.6 from the design point."
            << "Closest point 1.6 from the design point.";
        QTest::newRow("closest point on the design, limits rounded")
            << quorrin::PlotView{0, 58.12345, 0, 8.26, 10, 2, 10, 2}
            << "Airspeed 0 to 58.1 metres per second, thrust 0 to 8.3 newtons. Design point 10 "
               "metres per second and 2 newtons. Closest point 10.0 metres per second and 2.0 "
               "newtons, 0 from the design point."
            << "Closest point 0 from the design point.";
        // Limits round to one decimal, so 0.225 reads 0.2, while the design point keeps 0.125. The
        // closest airspeed 0.03 would round to 0.0, so it keeps its digit.
        QTest::newRow("design point as typed, to four digits, minus in words")
            << quorrin::PlotView{-5, 5, 0.225, 2.225, 0.125, 1.225, 0.03, 1.2}
            << "Airspeed minus 5 to 5 metres per second, thrust 0.2 to 2.2 newtons. Design "
               "point 0.125 metres per second and 1.225 newtons. Closest point 0.03 metres per "
               "second and 1.2 newtons, 0.1 from the design point."
            << "Closest point 0.1 from the design point.";
        // The unit after a range follows the second limit, and only a plain 1 is singular: the
        // measured 1.0 stays plural.
        QTest::newRow("reversed axis runs from its start, one in the singular")
            << quorrin::PlotView{30, 20, 2, 1, 25, 1, 25, 1}
            << "Airspeed 30 to 20 metres per second, thrust 2 to 1 newton. Design point 25 "
               "metres per second and 1 newton. Closest point 25.0 metres per second and 1.0 "
               "newtons, 0 from the design point."
            << "Closest point 0 from the design point.";
        // At one decimal, -0.0004 would become a negative zero.
        QTest::newRow("small values keep a significant digit, no negative zero")
            << quorrin::PlotView{-0.01, 0.02, 0, 0.0012, 0.01, 0.0006, -0.0004, 0.0006}
            << "Airspeed minus 0.01 to 0.02 metres per second, thrust 0 to 0.001 newtons. "
               "Design point 0.01 metres per second and 0.0006 newtons. Closest point minus "
               "0.0004 metres per second and 0.0006 newtons, 0.01 from the design point."
            << "Closest point 0.01 from the design point.";
        // The airspeeds are equal, so the distance is the thrust gap, 2 minus 1e-7, which rounds
        // to 2.0.
        QTest::newRow("huge and tiny values with powers of ten in words")
            << quorrin::PlotView{0, 1.5e12, 0, 2e5, 1e6, 1e-7, 1e6, 2}
            << "Airspeed 0 to 1.5 times 10 to the power 12 metres per second, thrust 0 to 2 "
               "times 10 to the power 5 newtons. Design point 1 times 10 to the power 6 metres "
               "per second and 1 times 10 to the power minus 7 newtons. Closest point 1 times "
               "10 to the power 6 metres per second and 2.0 newtons, 2.0 from the design point."
            << "Closest point 2.0 from the design point.";
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // A missing design airspeed reads "none" beside the thrust that is known, but one missing
        // closest coordinate drops the whole closest point, even with airspeed 25 given.
        QTest::newRow("no point to show")
            << quorrin::PlotView{0, 1, 0, 1, nan, 1, 25, nan}
            << "Airspeed 0 to 1 metre per second, thrust 0 to 1 newton. Design point none "
               "metres per second and 1 newton. No closest point."
            << "No closest point.";
    }
    void describe_plot() {
        QFETCH(quorrin::PlotView, view);
        QFETCH(QString, expected);
        QFETCH(QString, brief);
        const QString full = QString::fromStdString(quorrin::describe_plot(view));
        QCOMPARE(full, expected);
        QCOMPARE(QString::fromStdString(quorrin::describe_plot_briefly(view)), brief);
        // Nothing that speech preprocessing reads out as a symbol.
        for (const QString& text : {full, brief}) {
            // Full stops and commas are allowed, since decimals and sentences need them. A hyphen
            // fails when it touches a digit or joins two word characters.
            QVERIFY2(!text.contains(QRegularExpression("[()/^;:+=%_*]|[0-9]-|-[0-9]|\\w-\\w")),
                     qPrintable(text));
        }
    }
};

// Only text is compared, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestPlotDescription)
#include "tst_plot_description.moc"
