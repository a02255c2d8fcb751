// quorrin-catalogue rank at hover (--velocity 0), run as a user runs it, on a crafted
// catalogue of static points: the exact csv header, the order by shaft power, --rotors and
// --mass, the reasons of propellers without static or forward-flight data, and motors and a
// battery feeding every rotor.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

// A 10-inch propeller measured on a stand from 4000 to 10,000 RPM (the hover drive's
// hand-worked case of the core's tests), and one without static data.
void write_quad_book(const QString& path) {
    PropTables t;
    for (const char* pitch : {"4.5", "5"}) {
        t.DIAMETER.push_back(Cell{Cell::Kind::Number, 10, {}});
        t.PITCH.push_back(Cell{Cell::Kind::Text, 0, pitch});
    }
    t.STARTNUM = numbers({1, 1});
    t.ENDNUM = numbers({0, 0});
    t.S_START = numbers({1, std::nan("")});
    t.S_END = numbers({4, std::nan("")});
    t.S_RPM = numbers({4000, 6000, 8000, 10000});
    t.S_THRUST = numbers({2.5, 5.6, 9.9, 15.4});
    t.S_POWER = numbers({17.5, 58, 138, 265});
    write_catalogue(t, path.toStdString());
}

// 1.2 kg on four rotors with one 920 Kv motor each on a 4S battery of 5000 mAh.
const QStringList quad{"--velocity", "0",     "--mass",    "1.2", "--rotors",   "4",
                       "--density",  "1.225", "--battery", "4",   "--capacity", "5000"};

}  // namespace

class tst_rank_hover_cli : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        write_book(book());
        write_quad_book(quad_book());
    }
    void csv_by_power_data();
    void csv_by_power();
    void forward_orders_name_static_only();
    void refused_data();
    void refused();
    void drive_at_hover_data();
    void drive_at_hover();
    void motor_list_by_battery_power();
    void plot_data();
    void plot();

  private:
    QTemporaryDir dir_;
    QString book() const { return dir_.filePath("hover.xlsx"); }
    QString quad_book() const { return dir_.filePath("quad.xlsx"); }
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
    QTest::newRow("motor at two hover points")
        << QStringList{"--point", "5,0", "--point", "6,0", "--motor", "920,0.12,0.6"} << 2
        << "--motor: takes one design point";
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

// The hover drive's hand-worked case through the tool: one rotor's motor, the battery's
// current and power over all four rotors, its endurance, and the full-throttle thrust over
// the weight; a battery limit between one rotor's current and all four's stops the pair.
void tst_rank_hover_cli::drive_at_hover_data() {
    QTest::addColumn<QString>("motor");
    QTest::addColumn<QString>("feasible");
    QTest::addColumn<QString>("reason");
    QTest::newRow("within every limit") << "920,0.12,0.6,20"
                                        << "yes"
                                        << "";
    QTest::newRow("the battery's limit counts every rotor")
        << "920,0.12,0.6,20 --battery-max-current 8.2"
        << "no"
        << "battery current 8.21 A above its 8.2 A";
}

void tst_rank_hover_cli::drive_at_hover() {
    QFETCH(QString, motor);
    QFETCH(QString, feasible);
    QFETCH(QString, reason);
    const QStringList motor_options = QStringList{"--motor"} + motor.split(' ');
    const ToolRun r = run(QStringList{quad_book(), "--format", "csv"} + quad + motor_options);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    const QStringList header = lines[0].split(',');
    QCOMPARE(lines[0],
             QString("rank,name,status,rpm,power,torque,figure_of_merit,grams_per_watt,beyond,"
                     "tip_mach,current,voltage,input_power,motor_efficiency,battery_current,"
                     "battery_voltage,battery_power,system_efficiency,throttle,feasible,limit,"
                     "max_thrust,thrust_margin,thrust_to_weight,endurance,source,reason,"
                     "warnings"));
    const QStringList row = lines[1].split(',');
    const auto value = [&](const char* key) { return row[header.indexOf(key)]; };
    const auto near = [&](const char* key, double expected) {
        const double x = value(key).toDouble();
        return std::abs(x / expected - 1) < 1e-9;
    };
    QCOMPARE(value("name"), QString("10 X 4.5"));
    QVERIFY2(near("rpm", 4343.93393087258), qPrintable(lines[1]));
    QVERIFY2(near("power", 22.31257214715809), qPrintable(lines[1]));
    QVERIFY2(near("current", 5.32557057774173), qPrintable(lines[1]));
    QVERIFY2(near("voltage", 5.360735785494856), qPrintable(lines[1]));
    QVERIFY2(near("battery_current", 8.213199383736676), qPrintable(lines[1]));
    QVERIFY2(near("battery_power", 120.20621799696256), qPrintable(lines[1]));
    QVERIFY2(near("system_efficiency", 47.657828924426404), qPrintable(lines[1]));
    QVERIFY2(near("max_thrust", 13.670759985234461), qPrintable(lines[1]));
    QVERIFY2(near("thrust_margin", 4.646765200224494), qPrintable(lines[1]));
    QVERIFY2(near("thrust_to_weight", 4.646765200224494), qPrintable(lines[1]));
    QCOMPARE(value("feasible"), feasible);
    QCOMPARE(value("reason"), reason);
    if (feasible == "yes") {
        QVERIFY2(near("endurance", 29.221255784345715), qPrintable(lines[1]));
    } else {
        QCOMPARE(value("endurance"), QString());
        QCOMPARE(value("limit"), QString("battery-current"));
    }
    QCOMPARE(lines[2].split(',').mid(0, 3), QStringList({"2", "10 X 5", "none"}));

    // JSON: the same figures under the same keys; the text table tells what counts all rotors.
    const ToolRun json = run(QStringList{quad_book(), "--format", "json"} + quad + motor_options);
    QVERIFY2(json.status == 0, qPrintable(json.err));
    const QJsonDocument doc = QJsonDocument::fromJson(json.out.toUtf8());
    // The point as ranked: one rotor's share of the weight, and the lift it came from.
    QVERIFY(std::abs(doc["points"][0]["thrust"].toDouble() - 1.2 * standard_gravity / 4) < 1e-12);
    QCOMPARE(doc["lift"]["mass"].toDouble(), 1.2);
    QCOMPARE(doc["lift"]["rotors"].toInt(), 4);
    const QJsonObject first = doc["combinations"].toArray()[0].toObject();
    QVERIFY(std::abs(first["battery_current"].toDouble() / 8.213199383736676 - 1) < 1e-9);
    QVERIFY(std::abs(first["max_thrust"].toDouble() / 13.670759985234461 - 1) < 1e-9);
    const ToolRun table = run(QStringList{quad_book()} + quad + motor_options);
    QVERIFY2(table.out.contains("Lift: 1.2 kg, 4 rotors, 2.942 N per rotor\n"),
             qPrintable(table.out));
    QVERIFY2(table.out.contains("the battery's for the 4 rotors together\n"),
             qPrintable(table.out));
    QVERIFY2(table.out.contains("max thrust in N per rotor"), qPrintable(table.out));
}

// With a motor list every pair is ranked by the power the battery gives all the rotors,
// lowest first, and names its motor.
void tst_rank_hover_cli::motor_list_by_battery_power() {
    const QString motors = dir_.filePath("motors.csv");
    QFile file(motors);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "name,kv,rm,i0,max_current\n"
        "slow,700,0.11,0.4,20\n"
        "fast,2300,0.085,0.7,14\n"
        "mid,920,0.12,0.6,20\n");
    file.close();
    const ToolRun r = run(QStringList{quad_book(), "--format", "csv", "--motors", motors} + quad);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 7);
    const QStringList header = lines[0].split(',');
    QCOMPARE(header.mid(0, 4), QStringList({"rank", "name", "motor", "status"}));
    const int power = header.indexOf("battery_power");
    double last = 0;
    QStringList names;
    for (int i = 1; i <= 3; ++i) {
        const QStringList row = lines[i].split(',');
        QCOMPARE(row[1], QString("10 X 4.5"));
        names << row[2];
        QVERIFY2(row[power].toDouble() > last, qPrintable(r.out));
        last = row[power].toDouble();
    }
    QCOMPARE(names.size(), 3);
    QVERIFY(names.contains("mid"));
    // The 920 Kv motor's figures are those of --motor.
    const QStringList mid = lines[1 + names.indexOf("mid")].split(',');
    QVERIFY(std::abs(mid[power].toDouble() / 120.20621799696256 - 1) < 1e-9);
    for (int i = 4; i <= 6; ++i) {
        QCOMPARE(lines[i].split(',').mid(1, 1), QStringList({"10 X 5"}));
    }
}

// --plot at hover writes the picture in the format its name asks for, or, where it cannot
// be written, nothing at all: no file and no ranking on stdout.
void tst_rank_hover_cli::plot_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<int>("status");
    QTest::newRow("png") << "hover.png" << QByteArray("\x89PNG") << 0;
    QTest::newRow("pdf") << "hover.pdf" << QByteArray("%PDF-") << 0;
    QTest::newRow("missing folder") << "missing/hover.png" << QByteArray() << 1;
}

void tst_rank_hover_cli::plot() {
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    QFETCH(int, status);
    const QString path = dir_.filePath(name);
    const ToolRun r = run(QStringList{quad_book(), "--format", "csv", "--plot", path, "--size",
                                      "400x300", "--motor", "920,0.12,0.6,20"} +
                          quad);
    QCOMPARE(r.status, status);
    QFile file(path);
    if (status != 0) {
        QVERIFY(!file.exists());
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(path), qPrintable(r.err));
        return;
    }
    QVERIFY2(r.out.startsWith("rank,name,status,rpm,"), qPrintable(r.out));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(magic.size()), magic);
}

QTEST_GUILESS_MAIN(tst_rank_hover_cli)
#include "tst_rank_hover_cli.moc"
