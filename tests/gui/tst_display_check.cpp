// Start-up's check for a display, made before the application object exists.
#include <QTest>

#include "gui/state/display_check.h"

// Runs the display check over a table of made-up environments and command lines and compares
// whether it reports a problem. For each row, Qt Test calls the test slot once, after the slot
// with the _data suffix has filled the table. QFETCH finds the columns by name and type, so both
// slots must change together.
class TestDisplayCheck : public QObject {
    Q_OBJECT
  private slots:
    void missing_display_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("reported");
        // Only the program name, so no option can affect the outcome of rows using this list.
        const QStringList none{"quorrin"};
        QTest::newRow("nothing set") << ""
                                     << ""
                                     << "" << none << true;
        QTest::newRow("X display") << ""
                                   << ":0"
                                   << "" << none << false;
        QTest::newRow("Wayland display") << ""
                                         << ""
                                         << "wayland-0" << none << false;
        QTest::newRow("both") << ""
                              << ":1"
                              << "wayland-0" << none << false;
        QTest::newRow("QT_QPA_PLATFORM chosen") << "offscreen"
                                                << ""
                                                << "" << none << false;
        QTest::newRow("-platform option")
            << ""
            << ""
            << "" << QStringList{"quorrin", "-platform", "offscreen"} << false;
        QTest::newRow("--platform option")
            << ""
            << ""
            << "" << QStringList{"quorrin", "--platform", "offscreen"} << false;
        // Guards against prefix matching: "-platformx" starts with "-platform" but must not count
        // as the option, so a problem is still expected.
        QTest::newRow("a value that only looks like it")
            << ""
            << ""
            << "" << QStringList{"quorrin", "-platformx", "offscreen"} << true;
    }
    void missing_display() {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QStringList, arguments);
        QFETCH(bool, reported);
        std::vector<std::string> args;
        for (const QString& a : arguments) {
            args.push_back(a.toStdString());
        }
        // All three fields are strings, so a swapped order would still compile; keep platform,
        // display, wayland.
        const auto problem = quorrin::missing_display(
            {platform.toStdString(), display.toStdString(), wayland.toStdString()}, args);
        // A mismatch returns from the slot here, so the text checks below run only for rows that
        // expect a report.
        QCOMPARE(problem.has_value(), reported);
        if (problem) {
            // The report names both variables and how to run without a desktop.
            QVERIFY2(problem->find("DISPLAY") != std::string::npos, problem->c_str());
            QVERIFY2(problem->find("WAYLAND_DISPLAY") != std::string::npos, problem->c_str());
            QVERIFY2(problem->find("xvfb-run") != std::string::npos, problem->c_str());
        }
    }
};

// Creates a QCoreApplication rather than a GUI application, so this test itself runs without a
// display.
QTEST_GUILESS_MAIN(TestDisplayCheck)
#include "tst_display_check.moc"
