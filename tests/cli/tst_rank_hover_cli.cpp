// quorrin-catalogue rank at hover (--velocity 0), run as a user runs it, on a crafted
// catalogue of static points: the exact csv header, the order by shaft power, --rotors and
// --mass, and the reasons of propellers without static or forward-flight data.

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "core/catalogue/prop_tables.h"
#include "core/catalogue/static_sheets.h"
#include "core/catalogue/writer.h"
#include "core/performance/hover.h"
#include "core/units.h"
#include "tool_run.h"

using namespace quorrin;

namespace {

ToolRun run(const QStringList& arguments) {
    return run_program(QUORRIN_CATALOGUE_EXE, QStringList{"rank"} + arguments);
}

NumberArray numbers(std::vector<double> values) {
    NumberArray out;
    out.values = std::move(values);
    out.whole = std::all_of(out.values.begin(), out.values.end(), is_row_number);
    return out;
}

// Three 10-inch propellers: "10 X 5" with forward points only, "10 X 6" with static points
// taking more power, "10 X 7" with the static points of the hover solver's hand-worked case
// (2 N for 20 W at 3000 RPM, 9 N for 170 W at 6000 RPM), both measured at airspeed 0 only.
void write_book(const QString& path) {
    PropTables t;
    for (const char* pitch : {"5", "6", "7"}) {
        t.DIAMETER.push_back(Cell{Cell::Kind::Number, 10, {}});
        t.PITCH.push_back(Cell{Cell::Kind::Text, 0, pitch});
    }
    t.STARTNUM = numbers({1, 3, 3});
    t.ENDNUM = numbers({2, 2, 2});
    t.V = numbers({10, 20});
    t.RPM = numbers({5000, 5000});
    t.HP = numbers({0.1, 0.12});
    t.EFF = numbers({0.5, 0.6});
    t.S_START = numbers({std::nan(""), 1, 3});
    t.S_END = numbers({std::nan(""), 2, 4});
    t.S_RPM = numbers({3000, 6000, 3000, 6000});
    t.S_THRUST = numbers({2, 9, 2, 9});
    t.S_POWER = numbers({25, 200, 20, 170});
    write_catalogue(t, path.toStdString());
}

}  // namespace

class tst_rank_hover_cli : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        write_book(book());
    }
    void csv_by_power_data();
    void csv_by_power();
    void forward_orders_name_static_only();
    void refused_data();
    void refused();

  private:
    QTemporaryDir dir_;
    QString book() const { return dir_.filePath("hover.xlsx"); }
};

void tst_rank_hover_cli::csv_by_power_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("thrust") << QStringList{"--thrust", "5", "--velocity", "0"};
    QTest::newRow("thrust on 2 rotors")
        << QStringList{"--thrust", "10", "--velocity", "0", "--rotors", "2"};
    // 5 N of weight: 5 / 9.80665 kg.
    QTest::newRow("mass") << QStringList{"--mass", QString::number(5 / standard_gravity, 'g', 17),
                                         "--velocity", "0"};
    QTest::newRow("point") << QStringList{"--point", "5,0"};
}

// 5 N per rotor at rho_ref: 10 X 7 first at 4593.386622447824 RPM for 74.17332780597805 W
// (the hover solver's hand-worked case), then 10 X 6, then 10 X 5 without static data.
void tst_rank_hover_cli::csv_by_power() {
    QFETCH(QStringList, arguments);
    const ToolRun r =
        run(QStringList{book(), "--density", QString::number(rho_ref, 'g', 17), "--format", "csv"} +
            arguments);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QString("rank,name,status,rpm,power,torque,figure_of_merit,grams_per_watt,"
                               "beyond,tip_mach,source,reason,warnings"));
    const QStringList first = lines[1].split(',');
    QCOMPARE(first.mid(0, 3), QStringList({"1", "10 X 7", "measured"}));
    QVERIFY2(std::abs(first[3].toDouble() / 4593.386622447824 - 1) < 1e-12, qPrintable(lines[1]));
    QVERIFY2(std::abs(first[4].toDouble() / 74.17332780597805 - 1) < 1e-12, qPrintable(lines[1]));
    QVERIFY(std::abs(first[6].toDouble() /
                         figure_of_merit(5, first[4].toDouble(), rho_ref, 10 * metres_per_inch) -
                     1) < 1e-12);
    QVERIFY(std::abs(first[7].toDouble() / (5 / standard_gravity * 1000 / first[4].toDouble()) -
                     1) < 1e-12);
    QCOMPARE(lines[2].split(',').mid(0, 3), QStringList({"2", "10 X 6", "measured"}));
    QCOMPARE(lines[3], QString("3,10 X 5,none,,,,,,,,,no static data,"));
}

// The forward-flight orders give the static-only propellers none, with the reason.
void tst_rank_hover_cli::forward_orders_name_static_only() {
    for (const char* by : {"design", "closest"}) {
        const ToolRun r = run({book(), "--thrust", "1", "--velocity", "10", "--density", "1.2",
                               "--by", by, "--format", "csv"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.out.count("no forward-flight data") == (QString(by) == "design" ? 2 : 0),
                 qPrintable(r.out));
        const ToolRun json = run({book(), "--thrust", "1", "--velocity", "10", "--density", "1.2",
                                  "--by", by, "--format", "json"});
        QCOMPARE(json.out.count("no forward-flight data"), 2);
    }
}

void tst_rank_hover_cli::refused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("hover and forward flight mixed")
        << QStringList{"--point", "5,0", "--point", "5,10"} << 2 << "forward flight in one";
    QTest::newRow("rotors in forward flight")
        << QStringList{"--thrust", "5", "--velocity", "10", "--rotors", "4"} << 2
        << "--rotors: applies at hover";
    QTest::newRow("mass with thrust")
        << QStringList{"--thrust", "5", "--mass", "1", "--velocity", "0"} << 2
        << "--mass and --thrust cannot be combined";
    QTest::newRow("no rotors") << QStringList{"--mass", "1", "--velocity", "0", "--rotors", "0"}
                               << 1 << "--rotors";
    QTest::newRow("negative airspeed")
        << QStringList{"--thrust", "5", "--velocity", "-1"} << 1 << "is not a positive number or 0";
}

void tst_rank_hover_cli::refused() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    const ToolRun r = run(QStringList{book(), "--density", "1.2"} + arguments);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(tst_rank_hover_cli)
#include "tst_rank_hover_cli.moc"
