// The motor model against a case worked by hand, feasibility at the voltage limit exactly
// and at the current limit, the endurance, bad figures, and the motor list file.

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <numbers>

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
    void voltage_limit_exactly();
    void current_limit_data();
    void current_limit();
    void endurance();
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
    //   motor efficiency 125.66 / 174.65 = 71.95 %, system 0.7 x 71.95 = 50.37 %
    const Drive d = drive(kv1000, operating_point(), {});
    QVERIFY(d.valid);
    QVERIFY(close(d.current, 21.444, 1e-4));
    QVERIFY(close(d.voltage, 8.1444, 1e-4));
    QVERIFY(close(d.input_power, 174.65, 1e-4));
    QVERIFY(close(d.motor_efficiency, 0.7195, 1e-3));
    QVERIFY(close(d.system_efficiency, 0.5037, 1e-3));
    // And exactly as the formulas give them.
    const double I = 0.2 / (60 / (2 * std::numbers::pi * 1000)) + 0.5;
    QVERIFY(close(d.current, I, 1e-15));
    QVERIFY(close(d.voltage, 6 + I * 0.1, 1e-15));
    // Without a supply every combination counts as feasible; no throttle, no endurance.
    QVERIFY(d.feasible);
    QVERIFY(std::isnan(d.throttle) && std::isnan(d.endurance));
}

void tst_motor::voltage_limit_exactly() {
    const double needed = drive(kv1000, operating_point(), {}).voltage;
    Supply at;
    at.voltage = needed;
    const Drive d = drive(kv1000, operating_point(), at);
    QVERIFY(d.feasible);
    QCOMPARE(d.throttle, 1.0);
    Supply below;
    below.voltage = std::nextafter(needed, 0.0);
    const Drive short_of = drive(kv1000, operating_point(), below);
    QVERIFY(!short_of.feasible);
    QVERIFY(short_of.throttle > 1);
    Supply battery;
    battery.voltage = 3 * lipo_cell_voltage;  // 11.1 V: 8.1444 / 11.1 = 73.37 %
    QVERIFY(close(drive(kv1000, operating_point(), battery).throttle, 0.73373, 1e-4));
}

void tst_motor::current_limit_data() {
    QTest::addColumn<double>("limit");
    QTest::addColumn<bool>("feasible");
    QTest::newRow("below the 21.444 A drawn") << 21.0 << false;
    QTest::newRow("above it") << 22.0 << true;
}

void tst_motor::current_limit() {
    QFETCH(double, limit);
    QFETCH(bool, feasible);
    Motor motor = kv1000;
    motor.max_current = limit;
    Supply supply;
    supply.voltage = 12;
    QCOMPARE(drive(motor, operating_point(), supply).feasible, feasible);
    // The exact current drawn is within its own limit.
    motor.max_current = drive(kv1000, operating_point(), {}).current;
    QVERIFY(drive(motor, operating_point(), supply).feasible);
}

void tst_motor::endurance() {
    // 2200 mAh, 80 % usable, at 21.444 A: 1760 mAh / 21444 mA = 0.08207 h = 4.924 min.
    Supply supply;
    supply.capacity_mah = 2200;
    const Drive d = drive(kv1000, operating_point(), supply);
    QVERIFY(close(d.endurance, 4.924, 1e-3));
    QVERIFY(close(d.endurance, 2200 * 0.8 / d.current * 60 / 1000, 1e-15));
    supply.usable = 0.5;
    QVERIFY(close(drive(kv1000, operating_point(), supply).endurance, 3.0777, 1e-3));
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
    const std::vector<Motor> motors = read_motor_list(path.toStdString());
    QCOMPARE(motors.size(), std::size_t(3));
    QCOMPARE(motors[0].name, std::string("A"));
    QCOMPARE(motors[0].kv, 900.0);
    QCOMPARE(motors[0].max_current, std::optional<double>(30.0));
    QCOMPARE(motors[1].name, std::string("B, small"));
    QCOMPARE(motors[1].rm, 0.2);
    QVERIFY(!motors[1].max_current);
    QCOMPARE(motors[2].i0, 0.8);
    QCOMPARE(motors[2].max_current, std::optional<double>(45.0));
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
