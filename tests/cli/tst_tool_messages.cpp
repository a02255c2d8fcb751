// The catalogue tool's lines for people: counts with their singular or plural noun, and
// numbers rounded for reading (densities to four significant digits, airspeeds to two
// decimals), while its data outputs keep every digit.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <string>
#include <vector>

#include "tool_run.h"
#include "workbook_builders.h"

namespace {

using S = std::string;

// One propeller of one point, whose airspeed has four decimals.
std::vector<testwb::Sheet> one_propeller(double eff) {
    // STARTNUM and ENDNUM are both 1: rows are counted from one and the end is included, so the
    // block is the single measured row.
    return {{"DIAMETER", {10.0}}, {"PITCH", {S("6")}}, {"STARTNUM", {1.0}}, {"ENDNUM", {1.0}},
            {"V", {56.3456}},     {"RPM", {5000.0}},   {"HP", {0.05}},      {"EFF", {eff}}};
}

// Two propellers whose airspeeds run from 2.3175 to 161.7671 mph.
std::vector<testwb::Sheet> two_propellers() {
    // The second propeller's block runs from row 2 to row 2, so each one owns a single row and the
    // airspeed range spans both blocks.
    return {{"DIAMETER", {10.0, 12.0}}, {"PITCH", {S("6"), S("8")}}, {"STARTNUM", {1.0, 2.0}},
            {"ENDNUM", {1.0, 2.0}},     {"V", {2.3175, 161.7671}},   {"RPM", {5000.0, 6000.0}},
            {"HP", {0.01, 0.4}},        {"EFF", {0.3, 0.7}}};
}

}  // namespace

class tst_tool_messages : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void lines_for_people_data();
    void lines_for_people();

  private:
    // Holds the workbooks and is the working directory of each run, so the relative "tables"
    // output of export lands here too and goes when the test object is destroyed.
    QTemporaryDir dir_;
};

// Qt Test calls this once before the data rows, so the three workbooks are shared by all of them
// and must not be changed by a run.
void tst_tool_messages::initTestCase() {
    QVERIFY(dir_.isValid());
    testwb::write_xlsx(dir_.filePath("one.xlsx").toStdString(), one_propeller(0.6));
    // An efficiency of 1.4 is above one. It has to give exactly one warning and no error, and the
    // run must still end with status 0.
    testwb::write_xlsx(dir_.filePath("warned.xlsx").toStdString(), one_propeller(1.4));
    testwb::write_xlsx(dir_.filePath("two.xlsx").toStdString(), two_propellers());
}

void tst_tool_messages::lines_for_people_data() {
    QTest::addColumn<QStringList>("arguments");  // a file name is taken in the test's folder
    QTest::addColumn<bool>("on_stderr");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("not_expected");
    // Gives thrust and airspeed but no density, so each rank row adds its own --density or
    // --altitude.
    const QStringList design{"--thrust", "1", "--velocity", "25"};

    // The leading newline pins the count to the start of a line, so that "11 propeller" could not
    // match.
    QTest::newRow("check: one propeller, one point")
        << QStringList{"check", "one.xlsx"} << false << "\n1 propeller, 1 point; "
        << "1 propellers";
    QTest::newRow("check: one warning")
        << QStringList{"check", "warned.xlsx"} << false << "0 errors, 1 warning: passed"
        << "1 warnings";
    QTest::newRow("check: two of each")
        << QStringList{"check", "two.xlsx"} << false << "\n2 propellers, 2 points; "
        << "2 propeller,";
    QTest::newRow("check: airspeeds to two decimals")
        << QStringList{"check", "two.xlsx"} << false << "airspeed 2.32 to 161.77 mph"
        << "2.3175";
    // The comma in "2.32," makes the unwanted text a complete rounded JSON value followed by
    // another one.
    QTest::newRow("check: json keeps every digit")
        << QStringList{"check", "two.xlsx", "--json"} << false << "2.3175"
        << "2.32,";
    // The export summary is looked for on stderr, unlike the lines of check and rank.
    QTest::newRow("export: one propeller, one point")
        << QStringList{"export", "one.xlsx", "-o", "tables"} << true
        << "one.xlsx: 1 propeller, 1 point\n"
        << "1 propellers";
    // The + binds tighter than <<, so the design options join the argument list before it is
    // streamed as one column.
    QTest::newRow("rank: one propeller in the catalogue")
        << QStringList{"rank", "one.xlsx", "--density", "1.225"} + design << false
        << " of 1 propeller within"
        << "1 propellers";
    // 1.05806 is how the full value 1.058067258066508 begins, so it turns up if the number is
    // printed unrounded.
    QTest::newRow("rank: density from the atmosphere to four digits")
        << QStringList{"rank", "one.xlsx", "--altitude", "1500"} + design << false
        << "Density: 1.058 kg/m^3 from the standard atmosphere at 1500.0 m"
        << "1.05806";
    QTest::newRow("rank: the design point's density to four digits")
        << QStringList{"rank", "one.xlsx", "--altitude", "1500"} + design << false
        << "Design point: 1.0 N at 25.0 m/s, density 1.058 kg/m^3\n"
        << "1.05806";
    QTest::newRow("rank: a given density to four digits")
        << QStringList{"rank", "one.xlsx", "--density", "1.22345678"} + design << false
        << "density 1.223 kg/m^3"
        << "1.22345678";
    QTest::newRow("rank: json keeps every digit")
        << QStringList{"rank", "one.xlsx", "--altitude", "1500", "--format", "json"} + design
        << false << "\"density\": 1.058067258066508"
        << "1.058,";
}

void tst_tool_messages::lines_for_people() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, on_stderr);
    QFETCH(QString, expected);
    QFETCH(QString, not_expected);
    const ToolRun run = run_program(QUORRIN_CATALOGUE_EXE, arguments,
                                    QProcessEnvironment::systemEnvironment(), 60000, dir_.path());
    // The status is checked first, with stderr as the message, so a failed run is reported by its
    // own error and not as a missing text.
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QString& text = on_stderr ? run.err : run.out;
    QVERIFY2(text.contains(expected), qPrintable(text));
    // The wanted text alone would pass if the wrong form were printed elsewhere in the same
    // output.
    QVERIFY2(!text.contains(not_expected), qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_tool_messages)
#include "tst_tool_messages.moc"
