// quorrin-catalogue rank --by design and with motors, run as a user runs it, on a crafted
// catalogue whose operating points are known: the order rules, the exact csv headers, the
// filters, --max-rpm, several points, json, the plot, and the motor options and list.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <string>
#include <vector>

#include "coefficient_tables.h"
#include "core/catalogue/prop_tables.h"
#include "core/number_text.h"
#include "core/performance/design_ranking.h"
#include "core/performance/drive_ranking.h"
#include "test_support.h"
#include "tool_run.h"

using namespace quorrin;
using coeff::band;
using coeff::Propeller;

namespace {

// Starts the built program as a child process with the rank subcommand in front, so the tests see
// only its exit status, stdout and stderr. initTestCase writes one small catalogue and one motor
// list into a temporary directory, and the later tests pass those paths to run. Expected values
// come from two places: closed-form arithmetic on the linear thrust law below, and direct calls of
// the core ranking functions on the same file. The core results are turned into text by
// double_text and compared field by field. Rows are identified by catalogue index through names_,
// so the order in which initTestCase lists the propellers matters to nearly all the tests.
ToolRun run(const QStringList& arguments) {
    return run_program(QUORRIN_CATALOGUE_EXE, QStringList{"rank"} + arguments);
}

// Empty parts are dropped, so the final newline adds no entry and a size check counts the header
// plus the data rows. Blank lines in the table format vanish too, which is why line positions
// there are found by searching.
QStringList lines_of(const QString& text) {
    return text.split('\n', Qt::SkipEmptyParts);
}

// CSV fields of a line without quotes (the crafted names hold no commas).
QStringList fields(const QString& line) {
    // Empty fields are kept: "a,," gives three entries. The tests rely on that, since they address
    // columns by fixed index even in rows whose figures are blank. A quoted field without a comma
    // survives as one entry with its quotes still on.
    return line.split(',');
}

// The advance ratios at which each band is tabulated. At the points T1 and T2 the crafted
// propellers work at J between about 0.43 and 0.57, inside this range, so J itself never needs
// extrapolating there; only the speed can leave the measured bands.
const std::vector<double> Js{0.2, 0.4, 0.6, 0.8};
const double D10 = 10 * metres_per_inch;
constexpr double rho = 1.2;

// Two bands (6000 and 9000 RPM) with CT = 0.12 - 0.1 J and the CPs given.
Propeller two_bands(double diameter, const std::string& pitch, double cp_slow, double cp_fast) {
    // Both bands share the same CT line, so the thrust does not depend on how the program blends
    // the bands by speed, and the RPM for a given thrust has a closed form. Only CP changes with
    // speed: at 7200 RPM, 0.4 of the way from 6000 to 9000, CPs of 0.05 and 0.06 give 0.054.
    return {diameter,
            pitch,
            band(6000, 0.12, 0.1, cp_slow, Js) + band(9000, 0.12, 0.1, cp_fast, Js),
            {}};
}

// The thrust at n (1/s) of a 10-inch propeller with CT = 0.12 - 0.1 J at airspeed V.
double thrust_at(double n, double V) {
    // Thrust is CT rho n^2 D^4 with J = V / (n D), so one n cancels in the second term. At n = 120
    // and V/D = 60 the bracket is 0.12 * 14400 - 0.1 * 60 * 120 = 1008, which gives about 5.03 N.
    const double D4 = D10 * D10 * D10 * D10;
    return rho * D4 * (0.12 * n * n - 0.1 * (V / D10) * n);
}

const double V = 60 * D10;  // J = 60 / n for the 10-inch propellers
const QString T1 = QString::number(thrust_at(120, V), 'g', 17);  // n = 120/s, 7200 RPM
// At n = 140 the bracket is 0.12 * 19600 - 0.1 * 60 * 140 = 1512, so this thrust is exactly half
// as much again as T1 in the formula.
const QString T2 = QString::number(thrust_at(140, V), 'g', 17);  // n = 140/s
const QString V_text = QString::number(V, 'g', 17);

}  // namespace

// Qt Test calls initTestCase first and then the other slots in the order they are declared,
// feeding a slot from the one with the same name and the suffix _data. The fixture is built once
// and shared, so a test that changes a shared file has to restore it.
class tst_rank_design_cli : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void mission();
    void mission_rotors_and_hover();
    void mission_refusals_data();
    void mission_refusals();
    void order_and_csv();
    void json_numbers();
    void table();
    void filters_data();
    void filters();
    void filters_with_closest();
    void max_rpm();
    void limits();
    void warnings_column();
    void several_points();
    void plot();
    void motor_columns_data();
    void motor_columns();
    void motor_list();
    void motor_errors_data();
    void motor_errors();

  private:
    // Owns the files of the run and removes the directory when the test object is destroyed. Tests
    // that write extra files into it use names of their own, apart from motor_errors, which reuses
    // the motor list.
    QTemporaryDir dir_;
    // Path of the crafted workbook with six propellers. No test writes to it after initTestCase.
    QString book_;
    // Propeller names in catalogue order, so the indices 0 to 5 in the expected orders below can
    // be turned into the text of the name column.
    std::vector<std::string> names_;
    // Path of the motor list. Its rows are A, B, C in that order, and motor_list repeats the same
    // figures in code, so the two have to be changed together.
    QString motors_;
};

// At 2 x the thrust of n = 120/s and V = 15.24 m/s (V/D = 60/s for 10 inches):
// 0 "10 X 6"   measured at n = 120, CP 0.054, efficiency 64.8 %
// 1 "10 X 7"   measured at n = 120, CP 0.044, efficiency 79.5 %
// 2 "10 X 8"   the 9000 RPM band alone, held below it, CP 0.045: extrapolated, 77.8 %
// 3 "ten X 9"  a text diameter: none
// 4 "12 X 6"   D = 12 in: n = 87.8/s, below the slow band: extrapolated, 71.8 %
// 5 "10 X 7b"  the same as 1: a tie, after it in catalogue order
void tst_rank_design_cli::initTestCase() {
    QVERIFY(dir_.isValid());
    book_ = dir_.filePath("design.xlsx");
    Propeller text = two_bands(10, "9", 0.05, 0.06);
    // With text in place of a number the diameter cannot enter the thrust equation, so this
    // propeller gets no operating point under the design order. It gives the tests a row of status
    // none whatever thrust is asked for.
    text.diameter = std::string("ten");
    coeff::write_book(book_.toStdString(),
                      {two_bands(10, "6", 0.05, 0.06), two_bands(10, "7", 0.04, 0.05),
                       Propeller{10.0, "8", band(9000, 0.12, 0.1, 0.045, Js), {}}, text,
                       two_bands(12, "6", 0.05, 0.06), two_bands(10, "7b", 0.04, 0.05)});
    // The names are read back through the program's own reader instead of being spelled out here,
    // because the diameter may be printed as 10 or as 10.0; table() accepts both forms for the
    // same reason.
    names_ = prop_names(read_prop_tables(book_.toStdString(), {}));

    motors_ = dir_.filePath("motors.csv");
    QFile file(motors_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A: Kv 1000 with no limit, B: Kv 600 limited to 5 A, C: Kv 1500; an extra column.
    file.write(
        "name,kv,rm,i0,max_current,note\n"
        "A,1000,0.1,0.5,,none\n"
        "B,600,0.2,0.3,5,low kv\n"
        "C,1500,0.05,0.8,40,\n");
    // Closing flushes the text to disk before a child process opens the file.
    file.close();
}

void tst_rank_design_cli::mission() {
    // Two phases at the design point's airspeed and another thrust, by the energy they take.
    const QString flight = dir_.filePath("flight.csv");
    // The climb row leaves its density field empty while the cruise row gives 1.1, so one run
    // covers both the value from --density and a value of the phase's own.
    testsupport::write_bytes(flight,
                             "phase,duration,thrust,velocity,density\n"
                             "climb,60," +
                                 T1.toUtf8() + "," + V_text.toUtf8() +
                                 ",\n"
                                 "cruise,600," +
                                 T1.toUtf8() + "," + V_text.toUtf8() + ",1.1\n");
    const ToolRun r = run({book_, "--mission", flight, "--density", "1.2", "--motors", motors_,
                           "--battery", "5", "--capacity", "5000", "--format", "csv"});
    QCOMPARE(r.status, 0);
    const QStringList lines = lines_of(r.out);
    QCOMPARE(lines.value(0),
             QString("rank,name,motor,status,energy,duration,reserve,feasible,limit_phase,"
                     "status_1,rpm_1,power_1,energy_1,status_2,rpm_2,power_2,energy_2,source,"
                     "reason,warnings"));
    // One row for each pair of a propeller and a motor, 6 * 3 = 18, and the header.
    QCOMPARE(lines.size(), 1 + 6 * 3);
    // Feasible ones first by energy; the text-diameter propeller's three last, none.
    double last = 0;
    // Set by the first infeasible row and never cleared, so a feasible row further down fails the
    // test. This checks the grouping without fixing how many pairs can fly the mission.
    bool infeasible = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = fields(lines[i]);
        if (f[3] == "none") {
            // With 19 lines this admits only rows 16, 17 and 18, the three motors paired with the
            // propeller that has no numeric diameter.
            QVERIFY(i > lines.size() - 4);
            continue;
        }
        if (f[7] == "no") {
            infeasible = true;
            continue;
        }
        QVERIFY(!infeasible);
        // Not strictly rising, because propellers 1 and 5 have the same data and tie with each
        // motor.
        QVERIFY(f[4].toDouble() >= last);
        last = f[4].toDouble();
        // 60 s of climb and 600 s of cruise.
        QCOMPARE(f[5], QString("660.0"));
        // Energy is the phases' sum, each its power for its duration.
        QVERIFY(std::abs(f[4].toDouble() - f[12].toDouble() - f[16].toDouble()) < 1e-9);
        // The power is multiplied by seconds and divided by 3600, so the energies are in
        // watt-hours. The durations in the file are seconds.
        QVERIFY(std::abs(f[12].toDouble() - f[11].toDouble() * 60 / 3600) < 1e-9);
    }
    // The loop would also pass if every row were infeasible or none; a last energy above zero
    // proves that the ordering checks ran on at least one row.
    QVERIFY2(last > 0, qPrintable(r.out));  // some fly it
    // The plot may not be written over the mission it was made from.
    const QString named = dir_.filePath("flight.png");
    // The copy carries a .png name so that its suffix gives no ground for refusing it as a plot.
    // What remains is that input and output are the same file.
    QVERIFY(QFile::copy(flight, named));
    const ToolRun over = run({book_, "--mission", named, "--density", "1.2", "--plot", named});
    QCOMPARE(over.status, 1);
    // The exit status alone would not show whether the file had been truncated before the refusal,
    // so the bytes are compared with the untouched original.
    QCOMPARE(testsupport::bytes_of(named), testsupport::bytes_of(flight));
}

void tst_rank_design_cli::mission_rotors_and_hover() {
    // Two rotors share twice the thrust: each turns as one rotor with the single thrust, the
    // aircraft takes twice the power. A hover phase on a book without static data is none,
    // the phase named with its reason.
    const QString one = dir_.filePath("one.csv");
    const QString two = dir_.filePath("two.csv");
    // Doubling a double is exact and 17 digits read back exactly, so half of this thrust is T1
    // again to the last bit. That is what permits the RPM texts of the two runs to be compared for
    // equality further down.
    const QString T2x = QString::number(2 * T1.toDouble(), 'g', 17);
    testsupport::write_bytes(one, "phase,duration,thrust,velocity\ncruise,600," + T1.toUtf8() +
                                      "," + V_text.toUtf8() + "\n");
    testsupport::write_bytes(two, "phase,duration,thrust,velocity\ncruise,600," + T2x.toUtf8() +
                                      "," + V_text.toUtf8() + "\nhover,30,1,0\n");
    const ToolRun single = run({book_, "--mission", one, "--density", "1.2", "--format", "csv"});
    QCOMPARE(single.status, 0);
    // The name filter matches part of a name, so both "10 X 7" and "10 X 7b" are kept. Their data
    // are equal, and either may stand in the first row, as the loop below looks its partner up by
    // name.
    const ToolRun pair = run({book_, "--mission", two, "--rotors", "2", "--density", "1.2",
                              "--format", "csv", "--name", "10 X 7"});
    QCOMPARE(pair.status, 0);
    const QStringList lines = lines_of(pair.out);
    QVERIFY2(lines.size() > 1, qPrintable(pair.out + pair.err));
    // No motors are given here, so there is no motor column and every index is one lower than in
    // mission().
    const QStringList f = fields(lines[1]);
    // rank,name,status,energy,duration,reserve,feasible,limit_phase,status_1,rpm_1,power_1,...
    QCOMPARE(f[2], QString("none"));
    // One phase without an answer makes the whole mission none, and the limiting phase is the
    // hover. The cruise phase still reports its own figures, which the loop below reads.
    QCOMPARE(f[7], QString("hover"));
    QVERIFY2(lines[1].contains("phase hover: no static data"), qPrintable(lines[1]));
    bool found = false;
    for (const QString& line : lines_of(single.out).mid(1)) {
        const QStringList g = fields(line);
        if (g[1] == f[1]) {
            found = true;
            QCOMPARE(f[9], g[9]);  // the same RPM per rotor
            // The power column holds the sum over both rotors while the RPM is that of each one.
            // The powers are compared as numbers with a tolerance, because the doubled figure need
            // not print as the same digits.
            QVERIFY(std::abs(f[10].toDouble() - 2 * g[10].toDouble()) < 1e-3);
        }
    }
    // Without this a name missing from the single-rotor output would let the loop end with nothing
    // compared.
    QVERIFY2(found, qPrintable(single.out));
}

// Each row adds its options to the same plain mission command. The mission file used has no
// density column, so the row with no options at all tests the missing density.
void tst_rank_design_cli::mission_refusals_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    QTest::newRow("with --point") << QStringList{"--point", "1,2"}
                                  << "--mission and --point cannot be combined";
    QTest::newRow("with --thrust") << QStringList{"--thrust", "1", "--velocity", "2"}
                                   << "--mission and --thrust cannot be combined";
    QTest::newRow("no density") << QStringList{} << "--density or --altitude";
    QTest::newRow("with --mass") << QStringList{"--mass", "1.2", "--density", "1.2"}
                                 << "--mass: does not apply to --mission";
}

void tst_rank_design_cli::mission_refusals() {
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    const QString flight = dir_.filePath("bare.csv");
    testsupport::write_bytes(flight, "phase,duration,thrust,velocity\nclimb,60,1,10\n");
    const ToolRun r = run(QStringList{book_, "--mission", flight} + options);
    // Status 2 marks options that cannot be used together or are missing. Files and values that
    // cannot be accepted give 1 elsewhere in these tests.
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A refusal leaves stdout empty, so a script reading csv from it never receives half a result.
    QCOMPARE(r.out, QString());
}

void tst_rank_design_cli::order_and_csv() {
    const ToolRun r = run({book_, "--by", "design", "--thrust", T1, "--velocity", V_text,
                           "--density", "1.2", "--format", "csv"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QString());
    const QStringList lines = lines_of(r.out);
    QCOMPARE(lines.value(0),
             QString("rank,name,status,efficiency,rpm,power,torque,advance_ratio,beyond,tip_mach,"
                     "source,reason,warnings"));
    QCOMPARE(lines.size(), 7);

    const PropTables tables = read_prop_tables(book_.toStdString(), {});
    // The same ranking is computed in this process from the same file and the same doubles. The
    // fixed order compared next ties it to the worked figures, and the loop then ties the
    // program's text to it.
    const DesignRanking ranking = rank_by_design(tables, {{T1.toDouble(), V, rho}});
    // The status comes before the efficiency: propeller 0 with 64.8 % measured stands ahead of
    // propeller 2 with 77.8 % extrapolated. Propellers 1 and 5 are equal and keep their catalogue
    // order.
    QCOMPARE(ranking.order, (std::vector<std::size_t>{1, 5, 0, 2, 4, 3}));
    const QStringList status{"measured",     "measured",     "measured",
                             "extrapolated", "extrapolated", "none"};
    for (std::size_t i = 0; i < ranking.order.size(); ++i) {
        const std::size_t p = ranking.order[i];
        const QStringList f = fields(lines[static_cast<qsizetype>(i + 1)]);
        QCOMPARE(f.size(), 13);
        QCOMPARE(f[0], QString::number(i + 1));
        QCOMPARE(f[1], QString::fromStdString(names_[p]));
        QCOMPARE(f[2], status[static_cast<qsizetype>(i)]);
        const DesignResult& d = ranking.result(p, 0);
        // A row without an answer leaves its figures empty instead of printing zeros, which could
        // be read as results. Field 3 onwards is seven figures, the source, the reason and the
        // warnings.
        if (d.status == DesignStatus::none) {
            QCOMPARE(f.mid(3),
                     QStringList({"", "", "", "", "", "", "", "", "no numeric diameter", ""}));
            continue;
        }
        // The csv gives efficiency in percent while the core returns a fraction. The
        // multiplication has to be written the same way on both sides, since the shortest texts of
        // two nearly equal doubles can differ.
        QCOMPARE(f[3], QString::fromStdString(double_text(d.efficiency * 100)));
        QCOMPARE(f[4], QString::fromStdString(double_text(d.rpm)));
        QCOMPARE(f[5], QString::fromStdString(double_text(d.power)));
        QCOMPARE(f[6], QString::fromStdString(double_text(d.torque)));
        QCOMPARE(f[7], QString::fromStdString(double_text(d.advance_ratio)));
        QCOMPARE(f[8], QString::fromStdString(double_text(d.beyond)));
        QCOMPARE(f[9], QString::fromStdString(double_text(d.tip_mach)));
        QCOMPARE(f.mid(10), QStringList({"", "", ""}));  // no SOURCE, no reason, no warnings
    }
    // The hand-worked figures: 7200 RPM and 79.5 % for the best.
    QVERIFY(std::abs(lines[1].split(',')[4].toDouble() - 7200) < 1e-8);
    // Efficiency is J CT / CP: J = 60 / 120 = 0.5, CT = 0.12 - 0.05 = 0.07, and CP = 0.04 + 0.4 *
    // 0.01 = 0.044 at 7200 RPM. That gives 79.545 %.
    QVERIFY(std::abs(lines[1].split(',')[3].toDouble() - 100 * 0.5 * 0.07 / 0.044) < 1e-9);
}

void tst_rank_design_cli::json_numbers() {
    const ToolRun r = run({book_, "--by", "design", "--thrust", T1, "--velocity", V_text,
                           "--density", "1.2", "--format", "json"});
    QCOMPARE(r.status, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray props = doc["propellers"].toArray();
    QCOMPARE(props.size(), 6);
    const QJsonObject best = props[0].toObject();
    // As many keys as the csv has columns for one point, so a field added to one format and not to
    // the other is noticed.
    QCOMPARE(best.keys().size(), 13);
    QVERIFY(best["beyond"].isDouble() && best["tip_mach"].isDouble());
    // No SOURCE sheet: the source is null; no warnings: an empty list.
    QVERIFY(best["source"].isNull());
    QVERIFY(best["warnings"].isArray() && best["warnings"].toArray().isEmpty());
    QCOMPARE(best["rank"].toInt(), 1);
    QCOMPARE(best["status"].toString(), QString("measured"));
    QVERIFY(best["rpm"].isDouble());
    QVERIFY(std::abs(best["rpm"].toDouble() - 7200) < 1e-8);
    QCOMPARE(best["reason"].toString(), QString());
    const QJsonObject none = props[5].toObject();
    QCOMPARE(none["status"].toString(), QString("none"));
    // Missing figures are null in json, where the csv has empty fields. The reason stays a string
    // in both cases and is empty when there is an answer.
    QVERIFY(none["efficiency"].isNull() && none["rpm"].isNull() && none["advance_ratio"].isNull());
    QCOMPARE(none["reason"].toString(), QString("no numeric diameter"));
    QCOMPARE(doc["left_out"].toInt(), 0);
}

void tst_rank_design_cli::table() {
    // Asking for all six rows brings the none row into the table, where the last check looks for
    // it.
    const ToolRun r = run({book_, "--by", "design", "--thrust", T1, "--velocity", V_text,
                           "--density", "1.2", "--top", "6"});
    QCOMPARE(r.status, 0);
    const QStringList lines = lines_of(r.out);
    QVERIFY2(r.out.contains("3 of 6 propellers measured, 2 extrapolated; showing 6"),
             qPrintable(r.out));
    QVERIFY(!r.out.contains("Filters:"));
    const qsizetype heading = lines.indexOf(QRegularExpression("^rank .*"));
    // The heading has to come after at least one line, since the summary stands above it; an index
    // of -1 for a missing heading fails here as well.
    QVERIFY(heading > 0);
    QVERIFY(lines[heading].contains(QRegularExpression(
        "^rank +name +status +efficiency +rpm +power +torque +J +beyond +Mach$")));
    // The table rounds to fixed decimals, unlike the csv with its shortest exact texts. So
    // 79.5454... is shown as 79.545.
    QVERIFY(lines[heading + 1].contains(
        QRegularExpression("^ +1 +10(\\.0)? X 7 +measured +79\\.545 +7200\\.0 ")));
    QVERIFY(lines.last().contains(QRegularExpression("none +none: no numeric diameter$")));
}

// The numbers listed are catalogue indices in the expected order of rank. They keep the relative
// order of the full ranking 1, 5, 0, 2, 4, 3, since a filter removes propellers without changing
// how the rest compare.
void tst_rank_design_cli::filters_data() {
    QTest::addColumn<QStringList>("filter");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("diameter from 11") << QStringList{"--diameter", "11:"} << QList<int>{4};
    // The upper bound is inclusive, as the 10-inch propellers are kept. The one with a text
    // diameter is dropped by any diameter range, even one that is open at one end.
    QTest::newRow("diameter up to 10")
        << QStringList{"--diameter", ":10"} << QList<int>{1, 5, 0, 2};
    QTest::newRow("pitch 7 to 8 (7b reads 7)")
        << QStringList{"--pitch", "7:8"} << QList<int>{1, 5, 2};
    QTest::newRow("name, any case") << QStringList{"--name", "x 7"} << QList<int>{1, 5};
    // The filters are combined so that a propeller has to pass all of them. The 12 X 6 passes the
    // pitch range but fails on diameter, and the 10 X 8 passes on diameter and name but fails on
    // pitch.
    QTest::newRow("all three") << QStringList{"--diameter", "9:10.5", "--pitch",
                                              "6:7",        "--name", "10"}
                               << QList<int>{1, 5, 0};
}

void tst_rank_design_cli::filters() {
    QFETCH(QStringList, filter);
    QFETCH(QList<int>, order);
    const ToolRun r = run(QStringList{book_, "--by", "design", "--thrust", T1, "--velocity", V_text,
                                      "--density", "1.2", "--format", "csv"} +
                          filter);
    QCOMPARE(r.status, 0);
    const QStringList lines = lines_of(r.out);
    // An exact count shows that the filtered propellers are gone altogether, not kept as rows of
    // status none, and that the csv output carries no line about the filters.
    QCOMPARE(lines.size(), order.size() + 1);
    for (qsizetype i = 0; i < order.size(); ++i) {
        QCOMPARE(fields(lines[i + 1])[1],
                 QString::fromStdString(names_[static_cast<std::size_t>(order[i])]));
    }
    // The same filter is run again in the table format, because that is where the count of
    // propellers left out is printed. For the range from 11 inches it is 6 - 1 = 5.
    const ToolRun table = run(QStringList{book_, "--by", "design", "--thrust", T1, "--velocity",
                                          V_text, "--density", "1.2"} +
                              filter);
    QVERIFY2(
        table.out.contains(QString("Filters: %1 of 6 propellers left out\n").arg(6 - order.size())),
        qPrintable(table.out));
}

void tst_rank_design_cli::filters_with_closest() {
    // The closest-point order filtered the same way, and its header counting what is kept.
    const ToolRun all =
        run({book_, "--thrust", T1, "--velocity", V_text, "--density", "1.2", "--format", "csv"});
    const ToolRun some = run({book_, "--thrust", T1, "--velocity", V_text, "--density", "1.2",
                              "--format", "csv", "--name", "x 7"});
    QCOMPARE(some.status, 0);
    QStringList expected;
    for (const QString& line : lines_of(all.out).mid(1)) {
        // Matches "X 7" and "X 7b", the same two that the option keeps with its lower-case "x 7".
        if (fields(line)[1].contains("X 7")) {
            // The rank is cut off before comparing, because the filtered run numbers its rows from
            // 1 again. The other fields have to be identical, which shows that filtering does not
            // alter a propeller's own figures.
            expected.append(fields(line).mid(1).join(','));
        }
    }
    QStringList got;
    for (const QString& line : lines_of(some.out).mid(1)) {
        got.append(fields(line).mid(1).join(','));
    }
    QCOMPARE(got, expected);
    const ToolRun table =
        run({book_, "--thrust", T1, "--velocity", V_text, "--density", "1.2", "--name", "x 7"});
    QVERIFY2(table.out.contains("Filters: 4 of 6 propellers left out\n"), qPrintable(table.out));
    QVERIFY2(table.out.contains(QRegularExpression(" of 2 propellers within")),
             qPrintable(table.out));
}

void tst_rank_design_cli::max_rpm() {
    // Every 10-inch propeller turns 7200 RPM; the 12-inch one 5268 RPM.
    const ToolRun r = run({book_, "--by", "design", "--thrust", T1, "--velocity", V_text,
                           "--density", "1.2", "--format", "csv", "--max-rpm", "7000"});
    QCOMPARE(r.status, 0);
    const QStringList lines = lines_of(r.out);
    QCOMPARE(lines.size(), 7);
    QCOMPARE(fields(lines[1])[1], QString::fromStdString(names_[4]));
    QCOMPARE(fields(lines[1])[2], QString("extrapolated"));
    // Propellers over the limit stay in the list as none, unlike filtered ones. Having no
    // efficiency to sort by, they fall back to catalogue order, and the text diameter keeps its
    // own reason instead of the one about the limit.
    const std::vector<int> rest{0, 1, 2, 3, 5};  // none, in catalogue order
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const QStringList f = fields(lines[static_cast<qsizetype>(i + 2)]);
        QCOMPARE(f[1], QString::fromStdString(names_[static_cast<std::size_t>(rest[i])]));
        QCOMPARE(f[2], QString("none"));
        QCOMPARE(f[11], QString(rest[i] == 3 ? "no numeric diameter" : "above --max-rpm"));
    }
    // A limit at the RPM itself keeps it.
    const ToolRun at = run({book_, "--by", "design", "--thrust", T1, "--velocity", V_text,
                            "--density", "1.2", "--format", "csv", "--max-rpm", "7200.001"});
    QCOMPARE(fields(lines_of(at.out)[1])[2], QString("measured"));
}

// The limits: beyond them an answer is none with its figure; the speed of sound of the air
// of --altitude.
void tst_rank_design_cli::limits() {
    const QStringList at{book_,  "--by",      "design", "--thrust", T1,   "--velocity",
                         V_text, "--density", "1.2",    "--format", "csv"};
    // The best turn 7200 RPM (n = 120/s) with 10 in: tip Mach pi 120 0.254 / 340.3 = 0.281.
    ToolRun r = run(at);
    QCOMPARE(r.status, 0);
    QStringList f = fields(lines_of(r.out)[1]);
    QVERIFY(std::abs(f[9].toDouble() - std::numbers::pi * 120 * 0.254 / 340.3) < 1e-12);
    // A measured answer lies inside the measured speeds and reports exactly 1.0, the value that
    // --max-extrapolation 1 still admits.
    QCOMPARE(f[8], QString("1.0"));
    r = run(at + QStringList{"--max-tip-mach", "0.1"});
    QCOMPARE(r.status, 0);
    f = fields(lines_of(r.out)[1]);
    // Even the 12-inch propeller has a tip Mach of about 0.25, so a limit of 0.1 turns every
    // answer into none and the first row shows it whichever propeller it holds.
    QCOMPARE(f[2], QString("none"));
    QVERIFY2(r.out.contains("tip Mach 0.28 (limit 0.1)"), qPrintable(r.out));
    // Every extrapolated answer lies beyond the measured speeds: none at a limit of 1.
    r = run(at + QStringList{"--max-extrapolation", "1"});
    QCOMPARE(r.status, 0);
    // The whole output is searched, so neither a status nor a reason may contain the word. The
    // next check then makes sure the rows were turned away by the limit and are not simply absent.
    QVERIFY2(!r.out.contains("extrapolated"), qPrintable(r.out));
    QVERIFY2(r.out.contains("the fastest measured speed (limit 1\u00d7)") ||
                 r.out.contains("below the slowest measured speed (limit 1\u00d7)"),
             qPrintable(r.out));
    // At 11,000 m the standard atmosphere's 216.65 K: sound at 295.07 m/s.
    r = run({book_, "--by", "design", "--thrust", T1, "--velocity", V_text, "--altitude", "11000",
             "--format", "csv"});
    QCOMPARE(r.status, 0);
    f = fields(lines_of(r.out)[1]);
    // The RPM is taken from the output, so this checks only the relation of tip speed to the speed
    // of sound and not the operating point in the thin air.
    const double n = f[4].toDouble() / 60;
    const double sound = std::sqrt(1.4 * 287.05287 * 216.65);
    const double d_m = (f[1].startsWith("12") ? 12 : 10) * 0.0254;  // the thin air suits 12 in
    QVERIFY2(std::abs(f[9].toDouble() - std::numbers::pi * n * d_m / sound) < 1e-12,
             qPrintable(lines_of(r.out)[1]));
    // The limits belong to the design order.
    r = run(
        {book_, "--thrust", T1, "--velocity", V_text, "--density", "1.2", "--max-tip-mach", "0.5"});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("applies to --by design and hover only"), qPrintable(r.err));
    // A factor below 1 would exclude the measured range itself. It is refused as a bad value with
    // status 1, while the misplaced option above gives 2.
    r = run(at + QStringList{"--max-extrapolation", "0.9"});
    QCOMPARE(r.status, 1);
}

// Each propeller's data check warnings in the last column, ';'-separated; the order is the
// one without them.
void tst_rank_design_cli::warnings_column() {
    const QString book = dir_.filePath("twice.xlsx");
    // Two identical propellers under the same name. They tie in every order and so keep the order
    // of the catalogue, which makes it certain that the second row is the second entry.
    coeff::write_book(book.toStdString(),
                      {two_bands(10, "7", 0.04, 0.05), two_bands(10, "7", 0.04, 0.05)});
    for (const QString& by : {QString("design"), QString("closest")}) {
        const ToolRun r = run({book, "--by", by, "--thrust", T1, "--velocity", V_text, "--density",
                               "1.2", "--format", "csv"});
        QCOMPARE(r.status, 0);
        const QStringList lines = lines_of(r.out);
        QVERIFY(lines[0].endsWith(",warnings"));
        QCOMPARE(fields(lines[1]).first(), QString("1"));
        // Only the later of the two entries carries the warning; the first one is left without it.
        QCOMPARE(fields(lines[1]).last(), QString());
        QCOMPARE(fields(lines[2]).last(), QString("duplicate-propeller"));
    }
    const ToolRun json = run({book, "--by", "design", "--thrust", T1, "--velocity", V_text,
                              "--density", "1.2", "--format", "json"});
    const QJsonArray props = QJsonDocument::fromJson(json.out.toUtf8())["propellers"].toArray();
    // In json the warnings are a list of strings, so nothing has to be split at semicolons.
    QCOMPARE(props[1].toObject()["warnings"].toArray(), QJsonArray({"duplicate-propeller"}));
}

// With several points a propeller takes the worst status it has at any of them, and by default its
// lowest efficiency is its score. The seven figures appear once for each point with the point's
// number as suffix, between the shared columns.
void tst_rank_design_cli::several_points() {
    // Point 2 at n = 140/s: the two-band 10-inch propellers are measured at both points, the
    // held one extrapolated at both, the 12-inch one measured at 101.5/s but extrapolated at
    // point 1, so its worst is extrapolated.
    const ToolRun r = run({book_, "--by", "design", "--point", T1 + "," + V_text + ",1.2",
                           "--point", T2 + "," + V_text + ",1.2", "--format", "csv"});
    QCOMPARE(r.status, 0);
    const QStringList lines = lines_of(r.out);
    QCOMPARE(lines.value(0),
             QString("rank,name,status,efficiency_1,rpm_1,power_1,torque_1,advance_ratio_1,"
                     "beyond_1,tip_mach_1,efficiency_2,rpm_2,power_2,torque_2,advance_ratio_2,"
                     "beyond_2,tip_mach_2,source,reason,warnings"));
    const PropTables tables = read_prop_tables(book_.toStdString(), {});
    const DesignRanking ranking =
        rank_by_design(tables, {{T1.toDouble(), V, rho}, {T2.toDouble(), V, rho}});
    // At point 2 the 12-inch propeller turns about 6091 RPM, just above its slow band at 6000. The
    // pair of checks shows that one measured point does not lift the overall status.
    QCOMPARE(ranking.result(4, 1).status, DesignStatus::measured);
    QCOMPARE(ranking.status(4), DesignStatus::extrapolated);
    // Measured everywhere by the lowest efficiency (1 and 5 tie), then the rest by theirs.
    const double score2 =
        std::min(ranking.result(2, 0).efficiency, ranking.result(2, 1).efficiency);
    const double score4 =
        std::min(ranking.result(4, 0).efficiency, ranking.result(4, 1).efficiency);
    // Propeller 2 has its lowest efficiency at point 2, about 73.5 %, and propeller 4 about 69.3 %
    // there, so the first order applies with these tables. Propeller 0, whose lowest is about 57
    // %, still precedes both because it is measured at both points.
    const std::vector<std::size_t> expected = score2 > score4
                                                  ? std::vector<std::size_t>{1, 5, 0, 2, 4, 3}
                                                  : std::vector<std::size_t>{1, 5, 0, 4, 2, 3};
    QCOMPARE(ranking.order, expected);
    const QStringList worst{"measured",     "measured",     "measured",
                            "extrapolated", "extrapolated", "none"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QStringList f = fields(lines[static_cast<qsizetype>(i + 1)]);
        QCOMPARE(f[1], QString::fromStdString(names_[expected[i]]));
        QCOMPARE(f[2], worst[static_cast<qsizetype>(i)]);
    }
    // Quoted, as the semicolon a reader may take for the separator.
    QCOMPARE(fields(lines[6]).value(fields(lines[6]).size() - 2),
             QString("\"point 1: no numeric diameter; point 2: no numeric diameter\""));
    // --score mean ranks the same groups by the mean.
    const ToolRun mean =
        run({book_, "--by", "design", "--point", T1 + "," + V_text + ",1.2", "--point",
             T2 + "," + V_text + ",1.2", "--format", "csv", "--score", "mean"});
    QCOMPARE(mean.status, 0);
    const DesignRankingOptions options{Score::mean, std::numeric_limits<double>::infinity(), {}};
    const DesignRanking by_mean =
        rank_by_design(tables, {{T1.toDouble(), V, rho}, {T2.toDouble(), V, rho}}, options);
    // Names are compared with the core's own ranking by the mean, so no order has to be worked out
    // by hand for this score.
    for (std::size_t i = 0; i < by_mean.order.size(); ++i) {
        QCOMPARE(fields(lines_of(mean.out)[static_cast<qsizetype>(i + 1)])[1],
                 QString::fromStdString(names_[by_mean.order[i]]));
    }
}

void tst_rank_design_cli::plot() {
    const QString png = dir_.filePath("design.png");
    const ToolRun r =
        run({book_, "--by", "design", "--thrust", T1, "--velocity", V_text, "--density", "1.2",
             "--plot", png, "--size", "900x700", "--format", "csv"});
    QCOMPARE(r.status, 0);
    const QImage image(png);
    // A missing or unreadable file gives a null image of size 0 x 0, so this one comparison covers
    // the existence, the format and the requested size.
    QCOMPARE(image.size(), QSize(900, 700));
}

// The header depends on the options: a supply adds the battery, throttle and limit columns, and a
// capacity adds the endurance. Scripts read these columns by name or position, so each set is
// written out in full.
void tst_rank_design_cli::motor_columns_data() {
    QTest::addColumn<QStringList>("supply");
    QTest::addColumn<QString>("header");
    const QString base =
        "rank,name,status,efficiency,rpm,power,torque,advance_ratio,beyond,tip_mach,current,"
        "voltage,input_power,motor_efficiency,system_efficiency";
    const QString supplied =
        "rank,name,status,efficiency,rpm,power,torque,advance_ratio,beyond,tip_mach,current,"
        "voltage,input_power,motor_efficiency,battery_current,battery_voltage,battery_power,system_"
        "efficiency,"
        "throttle,feasible,limit,max_thrust,thrust_margin";
    const QString last = ",source,reason,warnings";
    QTest::newRow("motor alone") << QStringList{} << base + last;
    QTest::newRow("battery") << QStringList{"--battery", "3"} << supplied + last;
    QTest::newRow("voltage and capacity")
        << QStringList{"--voltage", "11.1", "--capacity", "2200"} << supplied + ",endurance" + last;
    QTest::newRow("battery, capacity, usable")
        << QStringList{"--battery", "3", "--capacity", "2200", "--usable", "0.5"}
        << supplied + ",endurance" + last;
}

void tst_rank_design_cli::motor_columns() {
    QFETCH(QStringList, supply);
    QFETCH(QString, header);
    const ToolRun r = run(QStringList{book_, "--thrust", T1, "--velocity", V_text, "--density",
                                      "1.2", "--motor", "1000,0.1,0.5", "--format", "csv"} +
                          supply);
    QCOMPARE(r.status, 0);
    const QStringList lines = lines_of(r.out);
    QCOMPARE(lines.value(0), header);
    QCOMPARE(lines.size(), 7);
    // The model's figures of the best pair, from the core, as shortest texts.
    const PropTables tables = read_prop_tables(book_.toStdString(), {});
    const DesignRanking ranking = rank_by_design(tables, {{T1.toDouble(), V, rho}});
    // Built by hand to match what the program should make of the options. With neither --battery
    // nor --voltage it keeps its default state, and the checks on battery figures are skipped.
    Supply s;
    const std::optional<double> capacity =
        supply.contains("--capacity") ? std::optional<double>(2200) : std::nullopt;
    // 0.8 is the usable share of the capacity when --usable is not given, and the expected
    // endurance depends on it.
    const double usable = supply.contains("--usable") ? 0.5 : 0.8;
    if (supply.contains("--battery")) {
        Battery b;
        b.cells = 3;
        s = battery_supply(b, capacity, usable);
    }
    if (supply.contains("--voltage")) {
        s.voltage = 11.1;
        s.capacity_mah = capacity;
        s.usable = usable;
    }
    const Motor motor{"", 1000, 0.1, 0.5, std::nullopt};
    const DriveRanking drives = rank_drives(tables, ranking, {motor}, s);
    const QStringList columns = header.split(',');
    for (std::size_t i = 0; i < drives.order.size(); ++i) {
        const std::size_t p = drives.order[i].propeller;
        // The drive is computed again for each pair in the ranked order, so the row is checked
        // against the propeller that the core put at that place and not merely against some row of
        // the list.
        const Drive d = drive(motor, ranking.result(p, 0), s);
        const QStringList f = fields(lines[static_cast<qsizetype>(i + 1)]);
        QCOMPARE(f.size(), columns.size());
        QCOMPARE(f[1], QString::fromStdString(names_[p]));
        // Columns are found by name because their positions shift with the supply. A name absent
        // from the header gives index -1, which is no valid index, so columns that exist only in
        // some cases are read under the conditions below.
        const auto at = [&](const char* c) { return f[columns.indexOf(c)]; };
        if (!d.valid) {
            QCOMPARE(at("current"), QString());
            QCOMPARE(at("reason"), QString("no numeric diameter"));
            continue;
        }
        QCOMPARE(at("current"), QString::fromStdString(double_text(d.current)));
        QCOMPARE(at("system_efficiency"),
                 QString::fromStdString(double_text(d.system_efficiency * 100)));
        if (s.voltage) {
            QCOMPARE(at("battery_current"), QString::fromStdString(double_text(d.battery_current)));
            QCOMPARE(at("throttle"), QString::fromStdString(double_text(d.throttle * 100)));
            QCOMPARE(at("feasible"), QString(d.feasible ? "yes" : "no"));
            QCOMPARE(at("limit"), QString::fromStdString(std::string(drive_limit_name(d.limit))));
            const double max_thrust = drives.max_thrust_of(drives.order[i]);
            // A maximum thrust that cannot be determined is NaN in the core and an empty field in
            // the csv. It is tested first so that no text for NaN is expected.
            QCOMPARE(at("max_thrust"), std::isnan(max_thrust)
                                           ? QString()
                                           : QString::fromStdString(double_text(max_thrust)));
        }
        if (s.capacity_mah) {
            QCOMPARE(at("endurance"), std::isnan(d.endurance)
                                          ? QString()
                                          : QString::fromStdString(double_text(d.endurance)));
        }
    }
}

void tst_rank_design_cli::motor_list() {
    // Three motors with every propeller at 5 V: pairs beyond 5 V, and B beyond its 5 A, are
    // infeasible; the none pairs of the text-diameter propeller last, in list order.
    const ToolRun r = run({book_, "--thrust", T1, "--velocity", V_text, "--density", "1.2",
                           "--motors", motors_, "--voltage", "9", "--format", "csv"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QString());
    const QStringList lines = lines_of(r.out);
    QCOMPARE(lines.value(0),
             QString("rank,name,motor,status,efficiency,rpm,power,torque,advance_ratio,beyond,"
                     "tip_mach,current,voltage,input_power,motor_efficiency,battery_current,"
                     "battery_voltage,battery_power,system_efficiency,throttle,feasible,limit,"
                     "max_thrust,thrust_margin,source,reason,warnings"));
    QCOMPARE(lines.size(), 1 + 6 * 3);
    const PropTables tables = read_prop_tables(book_.toStdString(), {});
    const DesignRanking ranking = rank_by_design(tables, {{T1.toDouble(), V, rho}});
    // The same three motors as in the file, in the same order, because DrivePair refers to a motor
    // by its index in this list. An empty max_current in the file corresponds to nullopt.
    const std::vector<Motor> motors{{"A", 1000, 0.1, 0.5, std::nullopt},
                                    {"B", 600, 0.2, 0.3, 5.0},
                                    {"C", 1500, 0.05, 0.8, 40.0}};
    Supply supply;
    // At 7200 RPM a motor of Kv 1500 needs 7200 / 1500 = 4.8 V before its resistive drop and one
    // of Kv 600 needs 12 V. A supply of 9 V therefore lies between them and gives both feasible
    // and infeasible pairs.
    supply.voltage = 9;
    const DriveRanking drives = rank_drives(tables, ranking, motors, supply);
    // Group by group: feasible measured, feasible extrapolated, infeasible measured,
    // infeasible extrapolated, none; system efficiency falling within each; ties in
    // catalogue order, then list order.
    const auto group = [&](const DrivePair& pair) {
        const Drive d = drive(motors[pair.motor], ranking.result(pair.propeller, 0), supply);
        if (!d.valid) {
            return 4;
        }
        return (d.feasible ? 0 : 2) +
               (ranking.result(pair.propeller, 0).status == DesignStatus::measured ? 0 : 1);
    };
    int feasible = 0;
    for (std::size_t i = 0; i < drives.order.size(); ++i) {
        const DrivePair pair = drives.order[i];
        const Drive d = drive(motors[pair.motor], ranking.result(pair.propeller, 0), supply);
        feasible += d.valid && d.feasible ? 1 : 0;
        if (i > 0) {
            const DrivePair before = drives.order[i - 1];
            const Drive b =
                drive(motors[before.motor], ranking.result(before.propeller, 0), supply);
            QVERIFY(group(before) <= group(pair));
            // Pairs of group 4 have no efficiency to compare, so only the group is checked for
            // them here; their order by list is checked at the end.
            if (group(before) == group(pair) && group(pair) < 4) {
                QVERIFY(b.system_efficiency >= d.system_efficiency);
                if (b.system_efficiency == d.system_efficiency) {
                    // Equal efficiencies do occur, as propellers 1 and 5 have the same data. The
                    // order then has to be settled by the indices, so that the output is the same
                    // from run to run.
                    QVERIFY(before.propeller < pair.propeller ||
                            (before.propeller == pair.propeller && before.motor < pair.motor));
                }
            }
        }
        const QStringList f = fields(lines[static_cast<qsizetype>(i + 1)]);
        QCOMPARE(f[1], QString::fromStdString(names_[pair.propeller]));
        QCOMPARE(f[2], QString::fromStdString(motors[pair.motor].name));
        // Three states: a pair without an operating point leaves the field blank, as "no" would
        // claim that the motor had been tried and found too weak.
        QCOMPARE(f[20], QString(!d.valid ? "" : d.feasible ? "yes" : "no"));
        QCOMPARE(f[21], QString::fromStdString(std::string(drive_limit_name(d.limit))));
        // An infeasible pair says why, with its figures (a quoted csv field: it holds a
        // comma where the voltage is short).
        if (d.valid && !d.feasible) {
            const QString why =
                QString::fromStdString(drive_limit_text(d, motors[pair.motor], supply));
            // The text has to fit the limit that was recorded: a short voltage begins with what is
            // needed, an exceeded current with the current drawn.
            QVERIFY(why.startsWith(d.limit == DriveLimit::voltage ? "needs " : "motor current "));
            const QString& line = lines[static_cast<qsizetype>(i + 1)];
            // The line is compared by its end, because a comma inside the quoted reason would
            // upset the split. The trailing comma is there because the warnings column after the
            // reason is empty.
            QVERIFY2(line.endsWith("," + why + ",") || line.endsWith(",\"" + why + "\","),
                     qPrintable(line));
        }
    }
    // Motor B draws more than its 5 A with every propeller; A (no limit) only the voltage.
    for (const DrivePair& pair : drives.order) {
        const Drive d = drive(motors[pair.motor], ranking.result(pair.propeller, 0), supply);
        if (d.valid && pair.motor == 1) {
            QVERIFY(d.current > 5 && !d.feasible);
        }
        if (d.valid && pair.motor == 0) {
            // Without a current limit of its own, motor A is feasible exactly when the voltage it
            // needs does not exceed the 9 V of the supply.
            QCOMPARE(d.feasible, d.voltage <= 9);
        }
    }
    // Five propellers with an operating point and three motors give 15 valid pairs. Requiring some
    // but not all to be feasible keeps the grouping checks above from passing on a single group.
    QVERIFY(feasible > 0 && feasible < 15);
    QCOMPARE(drives.feasible, static_cast<std::size_t>(feasible));
    // The text-diameter propeller's pairs last, in list order.
    for (int k = 0; k < 3; ++k) {
        const QStringList f = fields(lines[16 + k]);
        QCOMPARE(f[2], QString(QChar('A' + k)));
        QCOMPARE(f[3], QString("none"));
    }
    // Too many pairs for the bound: refused, not attempted.
    QVERIFY_THROWS_EXCEPTION(std::length_error,
                             rank_drives(tables, ranking, motors, supply, {}, 17));
    // Six propellers and three motors make 18 pairs. The bound is inclusive: 17 throws and 18
    // still ranks them all.
    QCOMPARE(rank_drives(tables, ranking, motors, supply, {}, 18).order.size(), std::size_t(18));
    // --top counts pairs.
    const ToolRun top = run({book_, "--thrust", T1, "--velocity", V_text, "--density", "1.2",
                             "--motors", motors_, "--format", "csv", "--top", "4"});
    // Four pairs and the header. If the option counted propellers, the three motors of each would
    // give more lines.
    QCOMPARE(lines_of(top.out).size(), 5);
}

void tst_rank_design_cli::motor_errors_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("list");  // a motor list's text, written to a file first
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("zero Kv") << QStringList{"--motor", "0,0.1,0.5"} << QString() << 1
                             << "--motor: Kv 0.0 is not a positive number";
    QTest::newRow("negative Rm") << QStringList{"--motor", "900,-0.1,0.5"} << QString() << 1
                                 << "--motor: Rm -0.1 is not a number of 0 or more";
    QTest::newRow("negative I0") << QStringList{"--motor", "900,0.1,-1"} << QString() << 1
                                 << "--motor: I0 -1.0 is not a number of 0 or more";
    QTest::newRow("text") << QStringList{"--motor", "900,abc,0.5"} << QString() << 1
                          << "--motor Rm: \"abc\" is not a number";
    QTest::newRow("two figures") << QStringList{"--motor", "900,0.1"} << QString() << 1
                                 << "is not KV,RM,I0[,IMAX]";
    QTest::newRow("bad row") << QStringList{}
                             << "name,kv,rm,i0,max_current\nA,900,0.1,0.5,\nB,x,0.1,0.5,\n"
                             << 1 << "motors.csv:3: kv \"x\" is not a number";
    QTest::newRow("bad value in a row")
        << QStringList{} << "name,kv,rm,i0,max_current\nA,900,0.1,-0.5,\n"
        << 1 << "motors.csv:2: I0 -0.5 is not a number of 0 or more";
    QTest::newRow("missing column") << QStringList{} << "name,kv,rm,max_current\nA,900,0.1,\n"
                                    << 1 << "the header has no column \"i0\"";
    QTest::newRow("short row") << QStringList{} << "name,kv,rm,i0,max_current\nA,900,0.1\n"
                               << 1 << "motors.csv:2: the row has no i0 field";
    // The last two rows expect status 2, as their values are good and only the combination of
    // options is wrong.
    QTest::newRow("supply without a motor")
        << QStringList{"--battery", "3"} << QString() << 2 << "needs --motor or --motors";
    QTest::newRow("motor with closest") << QStringList{"--motor", "900,0.1,0.5", "--by", "closest"}
                                        << QString() << 2 << "--by design";
}

void tst_rank_design_cli::motor_errors() {
    QFETCH(QStringList, options);
    QFETCH(QString, list);
    QFETCH(int, status);
    QFETCH(QString, message);
    if (!list.isEmpty()) {
        // This is the same path as motors_. The expected messages name the file as motors.csv, so
        // the bad list has to be stored under that name.
        const QString path = dir_.filePath("motors.csv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(list.toUtf8());
        file.close();
        // Appended to the fetched copy of the options, so the data row itself is not altered.
        options << "--motors" << path;
    }
    const ToolRun r =
        run(QStringList{book_, "--thrust", T1, "--velocity", V_text, "--density", "1.2"} + options);
    QCOMPARE(r.status, status);
    // As with the mission refusals, nothing may reach stdout: a motor that is refused yields no
    // partial ranking.
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    if (!list.isEmpty()) {
        // Put the good list back for the other tests.
        QFile file(motors_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "name,kv,rm,i0,max_current,note\nA,1000,0.1,0.5,,none\nB,600,0.2,0.3,5,low kv\n"
            "C,1500,0.05,0.8,40,\n");
    }
}

// The program runs as a separate process and QImage can load a file without a window system, so a
// core application is enough and the tests need no display. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_rank_design_cli)
#include "tst_rank_design_cli.moc"
