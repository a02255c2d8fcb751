// The drive against a case worked by hand (motor, controller and battery with sag), the
// ideal source, every limit exactly at its edge and their reasons, the battery that cannot
// deliver, bad figures, and the motor list file.

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <numbers>

#include "core/catalogue/importers/motor_list.h"
#include "core/errors.h"
#include "core/performance/motor.h"
#include "test_support.h"

using namespace quorrin;

using testsupport::close;

namespace {

// The propeller's operating point: 6000 RPM at 0.2 N-m, so 2 pi 100 0.2 = 125.664 W of
// shaft power, at 70 % propeller efficiency.
DesignResult operating_point() {
    DesignResult r;
    r.status = DesignStatus::measured;
    r.reason = DesignReason::found;
    r.rpm = 6000;
    r.torque = 0.2;
    r.power = 2 * std::numbers::pi * 100 * 0.2;
    r.efficiency = 0.7;
    r.advance_ratio = 0.5;
    return r;
}

const Motor kv1000{"", 1000, 0.1, 0.5, std::nullopt};

}  // namespace

class tst_motor : public QObject {
    Q_OBJECT

  private slots:
    void hand_worked_case();
    void without_a_source();
    void ideal_source();
    void limits_at_their_edge_data();
    void limits_at_their_edge();
    void limit_reasons_data();
    void limit_reasons();
    void cannot_deliver();
    void battery_figures_data();
    void battery_figures();
    void no_operating_point();
    void bad_figures_data();
    void bad_figures();
    void motor_list();
    void motor_list_errors_data();
    void motor_list_errors();

  private:
    QTemporaryDir dir_;
};

void tst_motor::hand_worked_case() {
    // Kv 1000 RPM/V, Rm 0.1 ohm, I0 0.5 A:
    //   Kt = 60 / (2 pi 1000)         = 0.0095493 N-m/A
    //   I  = 0.2 / 0.0095493 + 0.5    = 20.944 + 0.5 = 21.444 A
    //   U  = 6000 / 1000 + 21.444 0.1 = 8.1444 V
    //   Pin = 8.1444 x 21.444         = 174.65 W
    //   motor efficiency 125.66 / 174.65 = 71.95 %
    // A controller of 95 % and 0.01 ohm:
    //   its output 8.1444 + 21.444 x 0.01       = 8.3588 V
    //   its input  8.3588 x 21.444 / 0.95       = 188.68 W
    //   system efficiency 0.7 x 125.66 / 188.68 = 46.62 %
    // A 3S battery of 3.7 V and 0.005 ohm a cell: U_oc 11.1 V, R_b 0.015 ohm;
    //   0.015 I_b^2 - 11.1 I_b + 188.68 = 0: discriminant 123.21 - 11.321 = 111.889,
    //   I_b = (11.1 - 10.5778) / 0.03         = 17.408 A
    //   U_b = 11.1 - 17.408 x 0.015           = 10.839 V  (I_b U_b = 188.68 W)
    //   throttle 8.3588 / 10.839              = 77.12 %
    //   endurance 2200 mAh x 0.8 / 17408 mA   = 0.10110 h = 6.066 min
    Battery battery;
    battery.cells = 3;
    const Supply supply = battery_supply(battery, 2200, 0.8, Controller{0.95, 0.01});
    QCOMPARE(*supply.voltage, 11.1);
    QVERIFY(close(supply.resistance, 0.015, 1e-15));
    const Drive d = drive(kv1000, operating_point(), supply);
    QVERIFY(d.valid);
    QVERIFY(close(d.current, 21.444, 1e-4));
    QVERIFY(close(d.voltage, 8.1444, 1e-4));
    QVERIFY(close(d.input_power, 174.65, 1e-4));
    QVERIFY(close(d.motor_efficiency, 0.7195, 1e-3));
    QVERIFY(close(d.controller_voltage, 8.3588, 1e-4));
    QVERIFY(close(d.battery_power, 188.68, 1e-4));
    QVERIFY(close(d.system_efficiency, 0.4662, 1e-3));
    QVERIFY(close(d.battery_current, 17.408, 1e-4));
    QVERIFY(close(d.battery_voltage, 10.839, 1e-4));
    QVERIFY(close(d.throttle, 0.7712, 1e-3));
    QVERIFY(close(d.endurance, 6.066, 1e-3));
    QVERIFY(d.feasible);
    QCOMPARE(d.limit, DriveLimit::none);
    // The source's current and voltage give back the power it delivers.
    QVERIFY(close(d.battery_current * d.battery_voltage, d.battery_power, 1e-14));
    // And exactly as the motor's formulas give them.
    const double I = 0.2 / (60 / (2 * std::numbers::pi * 1000)) + 0.5;
    QVERIFY(close(d.current, I, 1e-15));
    QVERIFY(close(d.voltage, 6 + I * 0.1, 1e-15));
}

void tst_motor::without_a_source() {
    // Only the controller: its input power is the one the system efficiency is over.
    const Drive d = drive(kv1000, operating_point(), {});
    QVERIFY(d.feasible);
    QVERIFY(close(d.battery_power, d.voltage * d.current / 0.95, 1e-15));
    QVERIFY(close(d.system_efficiency, 0.7 * d.motor_efficiency * 0.95, 1e-14));
    QVERIFY(std::isnan(d.throttle) && std::isnan(d.endurance) && std::isnan(d.battery_current));
}

void tst_motor::ideal_source() {
    // A supply without resistance and a lossless controller give the motor model's own
    // figures: throttle U / U_supply, feasible within the voltage; the endurance alone
    // differs, the source giving U I / U_supply rather than I.
    Supply supply;
    supply.voltage = 12;
    supply.capacity_mah = 2200;
    supply.controller = Controller{1, 0};
    const Drive d = drive(kv1000, operating_point(), supply);
    const double I = 0.2 / (60 / (2 * std::numbers::pi * 1000)) + 0.5;
    const double U = 6 + I * 0.1;
    QVERIFY(close(d.current, I, 1e-15));
    QVERIFY(close(d.voltage, U, 1e-15));
    QVERIFY(close(d.input_power, U * I, 1e-15));
    QCOMPARE(d.battery_voltage, 12.0);
    QVERIFY(close(d.battery_power, d.input_power, 1e-15));
    QVERIFY(close(d.system_efficiency, 0.7 * d.motor_efficiency, 1e-14));
    QVERIFY(close(d.throttle, U / 12, 1e-15));
    QVERIFY(close(d.battery_current, d.throttle * I, 1e-14));
    // 1760 mAh at 21.444 A would be 4.924 min; at 0.6787 x 21.444 = 14.554 A it is 7.256.
    QVERIFY(close(d.endurance, 2200 * 0.8 / (U * I / 12) * 60 / 1000, 1e-14));
    QVERIFY(close(d.endurance, 7.256, 1e-3));
}

namespace {

// A drive that is exactly at every edge at once: 8 V and 8 A at the motor (no winding
// resistance, no no-load current), a lossless controller, so P_b = 64 W; a 16 V source
// of 1 ohm gives at most U_oc^2 / (4 R_b) = 64 W, at I_b = 8 A and U_b = 8 V, so the
// throttle is 1. Every figure is exact in binary.
const Motor edge_motor{"", 1000, 0, 0, std::nullopt};

DesignResult edge_point() {
    DesignResult r = operating_point();
    const double kt = 60 / (2 * std::numbers::pi * edge_motor.kv);
    r.torque = kt * 8;  // I = Q / Kt = 8 exactly
    r.rpm = edge_motor.kv * 8;
    return r;
}

Supply edge_supply() {
    Supply s;
    s.voltage = 16;
    s.resistance = 1;
    s.controller = Controller{1, 0};
    s.capacity_mah = 1000;
    return s;
}

}  // namespace

void tst_motor::limits_at_their_edge_data() {
    QTest::addColumn<QString>("edge");
    QTest::addColumn<bool>("beyond");
    QTest::addColumn<int>("limit");
    const auto none = static_cast<int>(DriveLimit::none);
    for (const char* edge : {"voltage", "motor-current", "battery-current", "battery-power"}) {
        QTest::addRow("%s at its edge", edge) << QString(edge) << false << none;
        QTest::addRow("%s beyond", edge) << QString(edge) << true << -1;
    }
}

void tst_motor::limits_at_their_edge() {
    QFETCH(QString, edge);
    QFETCH(bool, beyond);
    Motor motor = edge_motor;
    Supply supply = edge_supply();
    const auto past = [&](double x) { return beyond ? std::nextafter(x, 0.0) : x; };
    if (edge == "voltage") {
        // An ideal source of exactly the 8 V needed.
        supply.resistance = 0;
        supply.voltage = past(8);
    } else if (edge == "motor-current") {
        motor.max_current = past(8);
    } else if (edge == "battery-current") {
        supply.max_current = past(8);
    } else {
        supply.voltage = beyond ? std::nextafter(16.0, 0.0) : 16;
        supply.resistance = 1;
        supply.controller = Controller{1, 0};
    }
    const Drive d = drive(motor, edge_point(), supply);
    QCOMPARE(d.current, 8.0);
    QCOMPARE(d.battery_power, 64.0);
    if (!beyond) {
        QVERIFY(d.feasible);
        QCOMPARE(d.limit, DriveLimit::none);
        QCOMPARE(d.throttle, 1.0);
        QVERIFY(d.endurance > 0);
        QCOMPARE(drive_limit_text(d, motor, supply), std::string());
        return;
    }
    QVERIFY(!d.feasible);
    QCOMPARE(std::string(drive_limit_name(d.limit)), edge.toStdString());
    // Infeasible: no endurance, the throttle where the source still answers.
    QVERIFY(std::isnan(d.endurance));
    QCOMPARE(std::isnan(d.throttle), edge == "battery-power");
}

void tst_motor::limit_reasons_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::newRow("voltage under load") << static_cast<int>(DriveLimit::voltage)
                                        << "needs 14.2 V, the battery gives 10.9 V under load";
    QTest::newRow("motor current")
        << static_cast<int>(DriveLimit::motor_current) << "motor current 41 A above its 30 A";
    QTest::newRow("battery current")
        << static_cast<int>(DriveLimit::battery_current) << "battery current 95 A above its 88 A";
    QTest::newRow("battery power")
        << static_cast<int>(DriveLimit::battery_power) << "battery cannot deliver 412 W";
}

void tst_motor::limit_reasons() {
    QFETCH(int, limit);
    QFETCH(QString, text);
    Drive d;
    d.valid = true;
    d.limit = static_cast<DriveLimit>(limit);
    d.controller_voltage = 14.2049;
    d.battery_voltage = 10.9;
    d.current = 41.04;
    d.battery_current = 95;
    d.battery_power = 412.3;
    Motor motor = kv1000;
    motor.max_current = 30;
    Supply supply;
    supply.voltage = 14.8;
    supply.resistance = 0.02;
    supply.max_current = 88;
    QCOMPARE(QString::fromStdString(drive_limit_text(d, motor, supply)), text);
}

void tst_motor::cannot_deliver() {
    // 188.68 W from a 3S battery of 0.2 ohm a cell: at most 11.1^2 / 2.4 = 51.3 W.
    Battery battery;
    battery.cells = 3;
    battery.cell_resistance = 0.2;
    const Supply supply = battery_supply(battery, 2200, 0.8, Controller{0.95, 0.01});
    const Drive d = drive(kv1000, operating_point(), supply);
    QVERIFY(d.valid && !d.feasible);
    QCOMPARE(d.limit, DriveLimit::battery_power);
    QVERIFY(std::isnan(d.battery_current) && std::isnan(d.throttle) && std::isnan(d.endurance));
    QCOMPARE(drive_limit_text(d, kv1000, supply), std::string("battery cannot deliver 189 W"));
}

void tst_motor::battery_figures_data() {
    QTest::addColumn<double>("pack_resistance");  // 0: the cells'
    QTest::addColumn<double>("max_current");      // 0: none
    QTest::addColumn<double>("c_rating");         // 0: none
    QTest::addColumn<double>("resistance");
    QTest::addColumn<double>("limit");  // 0: none
    QTest::newRow("4S of the cells' resistance") << 0.0 << 0.0 << 0.0 << 0.02 << 0.0;
    QTest::newRow("the pack's resistance instead") << 0.05 << 0.0 << 0.0 << 0.05 << 0.0;
    QTest::newRow("25 C of 3000 mAh") << 0.0 << 0.0 << 25.0 << 0.02 << 75.0;
    QTest::newRow("a current limit") << 0.0 << 60.0 << 0.0 << 0.02 << 60.0;
    QTest::newRow("the lower of both") << 0.0 << 60.0 << 25.0 << 0.02 << 60.0;
}

void tst_motor::battery_figures() {
    QFETCH(double, pack_resistance);
    QFETCH(double, max_current);
    QFETCH(double, c_rating);
    QFETCH(double, resistance);
    QFETCH(double, limit);
    Battery b;
    b.cells = 4;
    if (pack_resistance > 0) {
        b.pack_resistance = pack_resistance;
    }
    if (max_current > 0) {
        b.max_current = max_current;
    }
    if (c_rating > 0) {
        b.c_rating = c_rating;
    }
    const Supply s = battery_supply(b, 3000);
    QCOMPARE(*s.voltage, 14.8);
    QVERIFY(close(s.resistance, resistance, 1e-15));
    QCOMPARE(s.max_current.has_value(), limit > 0);
    if (limit > 0) {
        QCOMPARE(*s.max_current, limit);
    }
    QCOMPARE(*s.capacity_mah, 3000.0);
}

void tst_motor::no_operating_point() {
    DesignResult none;
    none.reason = DesignReason::thrust_not_reached;
    Supply supply;
    supply.voltage = 12;
    supply.capacity_mah = 1000;
    const Drive d = drive(kv1000, none, supply);
    QVERIFY(!d.valid);
    QVERIFY(!d.feasible);
    QVERIFY(std::isnan(d.current) && std::isnan(d.throttle) && std::isnan(d.endurance));
}

void tst_motor::bad_figures_data() {
    QTest::addColumn<double>("kv");
    QTest::addColumn<double>("rm");
    QTest::addColumn<double>("i0");
    QTest::addColumn<double>("limit");  // 0: none
    QTest::addColumn<QString>("problem");
    QTest::newRow("good") << 900.0 << 0.0 << 0.0 << 0.0 << QString();
    QTest::newRow("zero Kv") << 0.0 << 0.1 << 0.5 << 0.0 << "Kv 0.0 is not a positive number";
    QTest::newRow("negative Kv") << -5.0 << 0.1 << 0.5 << 0.0 << "Kv -5.0 is not a positive number";
    QTest::newRow("infinite Kv") << qInf() << 0.1 << 0.5 << 0.0
                                 << "Kv inf is not a positive number";
    QTest::newRow("negative Rm") << 900.0 << -0.1 << 0.5 << 0.0
                                 << "Rm -0.1 is not a number of 0 or more";
    QTest::newRow("negative I0") << 900.0 << 0.1 << -0.5 << 0.0
                                 << "I0 -0.5 is not a number of 0 or more";
    QTest::newRow("negative limit")
        << 900.0 << 0.1 << 0.5 << -3.0 << "the maximum current -3.0 is not a positive number";
}

void tst_motor::bad_figures() {
    QFETCH(double, kv);
    QFETCH(double, rm);
    QFETCH(double, i0);
    QFETCH(double, limit);
    QFETCH(QString, problem);
    Motor motor{"", kv, rm, i0, std::nullopt};
    if (limit != 0) {
        motor.max_current = limit;
    }
    QCOMPARE(QString::fromStdString(motor_problem(motor)), problem);
}

void tst_motor::motor_list() {
    const QString path = dir_.filePath("three.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Columns in another order, an extra one, an empty limit and a quoted name.
    file.write(
        "kv,name,extra,rm,i0,max_current\n"
        "900,A,x,0.1,0.5,30\n"
        "1200,\"B, small\",,0.2,0.3,\n"
        "\n"
        "700,C,y,0.05,0.8, 45 \n");
    file.close();
    std::vector<Motor> motors = read_motor_list(path.toStdString());
    QCOMPARE(motors.size(), std::size_t(3));
    QCOMPARE(motors[0].name, std::string("A"));
    QCOMPARE(motors[0].kv, 900.0);
    QCOMPARE(motors[0].max_current, std::optional<double>(30.0));
    QCOMPARE(motors[1].name, std::string("B, small"));
    QCOMPARE(motors[1].rm, 0.2);
    QVERIFY(!motors[1].max_current);
    QCOMPARE(motors[2].i0, 0.8);
    QCOMPARE(motors[2].max_current, std::optional<double>(45.0));

    // Headers match as test-stand headers do: any case, blanks and '_' alike, a byte order
    // mark before the header skipped.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        "\xEF\xBB\xBF"
        " Name ,KV,Rm,I0,Max Current\nD,1000,0.1,0.5,20\n");
    file.close();
    motors = read_motor_list(path.toStdString());
    QCOMPARE(motors.size(), std::size_t(1));
    QCOMPARE(motors[0].name, std::string("D"));
    QCOMPARE(motors[0].max_current, std::optional<double>(20.0));
}

void tst_motor::motor_list_errors_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty file") << QByteArray() << "bad.csv: the motor list is empty";
    QTest::newRow("header only") << QByteArray("name,kv,rm,i0,max_current\n")
                                 << "bad.csv: the motor list holds no motor";
    QTest::newRow("no kv column") << QByteArray("name,rm,i0,max_current\nA,0.1,0.5,\n")
                                  << "bad.csv:1: the header has no column \"kv\"";
    QTest::newRow("text Kv") << QByteArray(
                                    "name,kv,rm,i0,max_current\nA,900,0.1,0.5,\nB,fast,0.1,0.5,\n")
                             << "bad.csv:3: kv \"fast\" is not a number";
    QTest::newRow("zero Kv") << QByteArray("name,kv,rm,i0,max_current\nA,0,0.1,0.5,\n")
                             << "bad.csv:2: Kv 0.0 is not a positive number";
    QTest::newRow("short row") << QByteArray("name,kv,rm,i0,max_current\nA,900,0.1\n")
                               << "bad.csv:2: the row has no i0 field";
    // The numbers --motor takes, and no others.
    const QByteArray header = "name,kv,rm,i0,max_current\n";
    QTest::newRow("exponent") << header + "A,1e3,0.1,0.5,\n"
                              << "bad.csv:2: kv \"1e3\" is not a number";
    QTest::newRow("exponent beyond a double") << header + "A,900,1e308,0.5,\n"
                                              << "bad.csv:2: rm \"1e308\" is not a number";
    QTest::newRow("inf") << header + "A,900,0.1,inf,\n"
                         << "bad.csv:2: i0 \"inf\" is not a number";
    QTest::newRow("plus sign") << header + "A,+900,0.1,0.5,\n"
                               << "bad.csv:2: kv \"+900\" is not a number";
    QTest::newRow("beyond 1e15") << header + "A,900,0.1,0.5,1" + QByteArray(16, '0') + "\n"
                                 << "bad.csv:2: max_current \"10000000000000000\" is beyond the "
                                    "largest accepted magnitude, 1e15";
    QTest::newRow("300 digits") << header + "A,1" + QByteArray(300, '0') + ",0.1,0.5,\n"
                                << "is beyond the largest accepted magnitude, 1e15";
    QTest::newRow("empty Kv") << header + "A,,0.1,0.5,\n"
                              << "bad.csv:2: kv \"\" is not a number";
    // Header rules.
    QTest::newRow("column twice") << QByteArray("name,kv,rm,KV,i0,max_current\nA,9,0.1,8,0.5,\n")
                                  << "bad.csv:1: columns 2 (\"kv\") and 4 (\"KV\") both name the "
                                     "column \"kv\"";
    // Names that would reach a terminal raw.
    QTest::newRow("escape in a name") << header + "A\x1b[31m,900,0.1,0.5,\n"
                                      << "bad.csv:2: the name \"A\x1b[31m\" holds the character "
                                         "U+001B";
    QTest::newRow("byte order mark in a name") << header +
                                                      "\xEF\xBB\xBF"
                                                      "B,900,0.1,0.5,\n"
                                               << "bad.csv:2: the name \"\xEF\xBB\xBF"
                                                  "B\" holds the character U+FEFF";
    QTest::newRow("C1 control in a name") << header +
                                                 "A\xC2\x9B"
                                                 "1m,900,0.1,0.5,\n"
                                          << "holds the character U+009B";
}

void tst_motor::motor_list_errors() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    const QString path = dir_.filePath("bad.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    try {
        read_motor_list(path.toStdString());
        QFAIL("no error");
    } catch (const CatalogueError& error) {
        QVERIFY2(QString(error.what()).contains(message), error.what());
    }
}

QTEST_GUILESS_MAIN(tst_motor)
#include "tst_motor.moc"
