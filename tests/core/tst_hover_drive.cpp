// The drive at hover: four rotors on one 4S battery against a hand-worked case, the
// battery's limits counting every rotor, and full throttle on the static curve.
#include <QtTest>
#include <cmath>
#include <numbers>
#include <optional>

#include "core/performance/hover.h"
#include "core/performance/hover_drive.h"
#include "core/units.h"
#include "static_books.h"

using namespace quorrin;

namespace {

bool close(double a, double b, double relative = 1e-9) {
    return std::abs(a - b) <= relative * std::max(std::abs(a), std::abs(b));
}

#define QVERIFY_CLOSE(a, b) \
    QVERIFY2(               \
        close((a), (b)),    \
        qPrintable(QString("%1 is %2, not %3").arg(#a).arg((a), 0, 'g', 17).arg((b), 0, 'g', 17)))

constexpr double rho = 1.225;
constexpr double D = 0.254;  // m
constexpr std::size_t rotors = 4;
const double rotor_thrust = 1.2 * standard_gravity / rotors;  // 1.2 kg on four rotors

// A 10 in propeller measured from 4000 to 10,000 RPM (thrust and power at rho_ref): CT
// 0.1102, 0.1097, 0.1091, 0.1086; CP 0.04554, 0.04472, 0.04489, 0.04413.
const std::vector<StaticPoint> stand{
    {4000, 2.5, 17.5}, {6000, 5.6, 58}, {8000, 9.9, 138}, {10000, 15.4, 265}};

const Motor motor{"", 920, 0.12, 0.6, 20.0};

// 4S of 0.005 ohm a cell, 5000 mAh of which 80 % are flown, through a controller of 95 %.
Supply four_cells(std::optional<double> max_current = std::nullopt) {
    Battery b;
    b.cells = 4;
    b.max_current = max_current;
    return battery_supply(b, 5000, 0.8, Controller{0.95, 0});
}

struct Prepared {
    HoverSolver solver;
    DesignResult point;
};

Prepared prepared(double thrust = rotor_thrust) {
    Prepared p;
    const PropTables t = static_books::static_book({stand});
    p.solver.prepare(t, 0);
    p.point = p.solver.solve(thrust, rho);
    return p;
}

}  // namespace

class tst_hover_drive : public QObject {
    Q_OBJECT

  private slots:
    void hand_worked_quad();
    void battery_limits_count_every_rotor_data();
    void battery_limits_count_every_rotor();
    void full_throttle_limits_data();
    void full_throttle_limits();
    void without_a_source();
    void falling_torque_lowest_speed();
};

// 1.2 kg on 4 rotors: T = 2.941995 N a rotor at 1.225 kg/m^3. Between the first two points
// CT = 0.111142 - 1.4675e-5 n, so rho n^2 D^4 CT(n) = T by Newton's method: n = 72.398899/s,
// 4343.934 RPM; CP there 0.045358, P = rho n^3 D^5 CP = 22.312572 W, Q = P / (2 pi n) =
// 0.0490499 N-m (FM 0.6419, 13.45 g/W, tip Mach 0.170).
// The motor: Kt = 60 / (2 pi 920) = 0.0103791 N-m/A, I = Q / Kt + 0.6 = 5.325571 A,
// U = n 60 / 920 + 0.12 I = 5.360736 V, U I = 28.548977 W (motor 78.2 %), the controller's
// input 30.051554 W a rotor.
// The battery: 14.8 V, 0.02 ohm. Each rotor draws as from 14.8 V behind 4 x 0.02 ohm:
// 0.08 I^2 - 14.8 I + 30.051554 = 0 gives I_b = 2.0532998 A a rotor, 8.2131994 A in all,
// U_b = 14.8 - 8.2132 x 0.02 = 14.635736 V, throttle 5.360736 / 14.635736 = 36.63 %,
// 120.206218 W from the battery, and 5 Ah x 0.8 / 8.2132 A = 29.221256 min. The ideal power
// T^1.5 / sqrt(2 rho pi D^2 / 4) over 30.0516 W: 0.476578.
// Full throttle: 60 n / 920 + (0.12 + 0.08 / 0.95) (Q(n) / Kt + 0.6) = 14.8, with CP linear
// between 8000 and 10,000 RPM: n = 157.040321/s, 9422.419 RPM, Q = 0.2254597 N-m, 22.32128
// A, and a static thrust of 13.670760 N: 4.6468 times the rotor's share of the weight.
void tst_hover_drive::hand_worked_quad() {
    const Prepared p = prepared();
    QCOMPARE(p.point.status, DesignStatus::measured);
    QVERIFY_CLOSE(p.point.rpm, 4343.93393087258);
    QVERIFY_CLOSE(p.point.power, 22.31257214715809);
    QVERIFY_CLOSE(p.point.torque, 0.049049864111557824);

    const HoverDrive h =
        hover_drive(p.solver, p.point, rotor_thrust, rho, motor, four_cells(), rotors);
    const Drive& d = h.drive;
    QVERIFY(d.valid);
    QVERIFY(d.feasible);
    QCOMPARE(d.limit, DriveLimit::none);
    QVERIFY_CLOSE(d.current, 5.32557057774173);
    QVERIFY_CLOSE(d.voltage, 5.360735785494856);
    QVERIFY_CLOSE(d.input_power, 28.548976774278607);
    QVERIFY_CLOSE(d.motor_efficiency, 0.7815541805078196);
    QVERIFY_CLOSE(d.battery_current, 8.213199383736676);
    QVERIFY_CLOSE(d.battery_voltage, 14.635736012325268);
    QVERIFY_CLOSE(d.battery_power, 120.20621799696256);
    QVERIFY_CLOSE(d.throttle, 0.36627715756695745);
    QVERIFY_CLOSE(d.endurance, 29.221255784345715);
    QVERIFY_CLOSE(d.system_efficiency, 0.47657828924426404);

    const FullThrottle& f = h.full_throttle;
    QVERIFY(f.found);
    QVERIFY_CLOSE(f.rpm, 9422.419248411785);
    QVERIFY_CLOSE(f.torque, 0.2254597029618289);
    QVERIFY_CLOSE(f.current, 22.32127809283284);
    QVERIFY_CLOSE(f.thrust, 13.670759985234461);

    // Sanity: a figure of merit and efficiencies below what real drives reach, the hover and
    // full throttle within the measured speeds, the tips far below the speed of sound.
    const double fm = figure_of_merit(rotor_thrust, p.point.power, rho, D);
    QVERIFY(fm > 0.4 && fm < 0.8);
    QVERIFY(d.motor_efficiency < 0.9);
    QVERIFY(d.system_efficiency < fm * d.motor_efficiency);
    QVERIFY(p.point.rpm >= 4000 && f.rpm <= 10000);
    QVERIFY(p.point.tip_mach < 0.2);
    QVERIFY(std::numbers::pi * f.rpm / 60 * D / standard_speed_of_sound < 0.4);
    // The battery's voltage under the load of all four rotors: 14.8 V less 0.02 ohm times
    // the current of all of them.
    QVERIFY_CLOSE(d.battery_voltage, 14.8 - 0.02 * d.battery_current);
}

// The battery's current limit and the power it can deliver count every rotor: limits
// between one rotor's and all four's draw pass one rotor and stop four.
void tst_hover_drive::battery_limits_count_every_rotor_data() {
    QTest::addColumn<std::size_t>("count");
    QTest::addColumn<double>("max_current");
    QTest::addColumn<int>("limit");
    QTest::newRow("one rotor within 5 A") << std::size_t{1} << 5.0 << int(DriveLimit::none);
    QTest::newRow("four rotors above 5 A")
        << std::size_t{4} << 5.0 << int(DriveLimit::battery_current);
    QTest::newRow("four rotors within 8.3 A") << std::size_t{4} << 8.3 << int(DriveLimit::none);
    QTest::newRow("four rotors above 8.2 A")
        << std::size_t{4} << 8.2 << int(DriveLimit::battery_current);
}

void tst_hover_drive::battery_limits_count_every_rotor() {
    QFETCH(std::size_t, count);
    QFETCH(double, max_current);
    QFETCH(int, limit);
    const Prepared p = prepared();
    const Supply supply = four_cells(max_current);
    const HoverDrive h = hover_drive(p.solver, p.point, rotor_thrust, rho, motor, supply, count);
    QCOMPARE(int(h.drive.limit), limit);
    QCOMPARE(h.drive.feasible, limit == int(DriveLimit::none));
    // The motor's own figures do not depend on how many share the battery.
    QVERIFY_CLOSE(h.drive.current, 5.32557057774173);
    if (limit == int(DriveLimit::battery_current)) {
        // The reason names the battery's current, all rotors', against its limit.
        const std::string text = drive_limit_text(h.drive, motor, supply);
        QVERIFY2(text == "battery current 8.21 A above its " +
                             std::string(max_current == 5.0 ? "5" : "8.2") + " A",
                 text.c_str());
        QVERIFY(std::isnan(h.drive.endurance));
    }
}

// Full throttle exists only within the extrapolation limit of the measured speeds (4000 to
// 10,000 RPM): one rotor on the battery, a motor too slow for the slowest speed or too fast
// for the fastest has none. Worked out as above: 800 Kv, 0.12 ohm turn at 9574 RPM; 1200 Kv,
// 0.05 ohm at 13,078 RPM; 1500 Kv, 0.01 ohm at 16,895 RPM; 100 Kv at 1471 RPM.
void tst_hover_drive::full_throttle_limits_data() {
    QTest::addColumn<double>("kv");
    QTest::addColumn<double>("rm");
    QTest::addColumn<double>("max_extrapolation");
    QTest::addColumn<bool>("found");
    QTest::newRow("800 Kv within the data") << 800.0 << 0.12 << 1.0 << true;
    QTest::newRow("1200 Kv above the fastest, within 1.5 x") << 1200.0 << 0.05 << 1.5 << true;
    QTest::newRow("1200 Kv above the fastest, no extrapolation") << 1200.0 << 0.05 << 1.0 << false;
    QTest::newRow("1500 Kv beyond 1.5 x the fastest") << 1500.0 << 0.01 << 1.5 << false;
    QTest::newRow("100 Kv below 1 / 1.5 x the slowest") << 100.0 << 0.12 << 1.5 << false;
}

void tst_hover_drive::full_throttle_limits() {
    QFETCH(double, kv);
    QFETCH(double, rm);
    QFETCH(double, max_extrapolation);
    QFETCH(bool, found);
    const Prepared p = prepared();
    const Motor m{"", kv, rm, 0.6, std::nullopt};
    const Supply share = shared_supply(four_cells(), 1);
    const FullThrottle f = hover_full_throttle(p.solver, rho, m, share, max_extrapolation);
    QCOMPARE(f.found, found);
    if (!found) {
        QVERIFY(std::isnan(f.thrust));
        return;
    }
    // At the answer the motor takes the whole of the battery's voltage under load.
    const double n = f.rpm / 60;
    const double kt = 60 / (2 * std::numbers::pi * kv);
    const double resistance = rm + share.resistance / 0.95;
    QVERIFY_CLOSE(60 * n / kv + resistance * (f.torque / kt + 0.6), 14.8);
    QVERIFY_CLOSE(f.thrust, p.solver.thrust_at(n, rho));
    QVERIFY_CLOSE(f.torque, p.solver.power_at(n, rho) / (2 * std::numbers::pi * n));
}

// Without a source the drive has no battery figures and no full throttle; without a hover
// answer it is invalid.
void tst_hover_drive::without_a_source() {
    const Prepared p = prepared();
    const HoverDrive h = hover_drive(p.solver, p.point, rotor_thrust, rho, motor, Supply{}, 4);
    QVERIFY(h.drive.valid);
    QVERIFY(h.drive.feasible);
    QVERIFY(std::isnan(h.drive.battery_current));
    QVERIFY(std::isnan(h.drive.endurance));
    QVERIFY(!h.full_throttle.found);
    // The controller's input power of all four rotors.
    QVERIFY_CLOSE(h.drive.battery_power, 4 * 30.05155449924064);

    const Prepared none = prepared(1000);  // beyond 1.5 x the fastest speed
    QCOMPARE(none.point.status, DesignStatus::none);
    const HoverDrive n = hover_drive(none.solver, none.point, 1000, rho, motor, four_cells(), 4);
    QVERIFY(!n.drive.valid);
    QVERIFY(!n.full_throttle.found);
}

// Where the static torque falls between two points (a stand's odd reading: 400 W at 6000
// RPM, 60 W at 7000), the motor takes the whole voltage below 6000 RPM, then not again until
// far above 7000: full throttle is the lowest of those speeds, every speed below it leaving
// some voltage over.
void tst_hover_drive::falling_torque_lowest_speed() {
    const PropTables t = static_books::static_book(
        {{{4000, 2.5, 17.5}, {6000, 5.6, 400}, {7000, 7.0, 60}, {10000, 15.4, 265}}});
    HoverSolver solver;
    solver.prepare(t, 0);
    QVERIFY(!solver.torque_rises());
    QVERIFY(prepared().solver.torque_rises());
    const Supply share = shared_supply(four_cells(), 1);
    const double kt = 60 / (2 * std::numbers::pi * motor.kv);
    const double resistance = motor.rm + share.resistance / 0.95;
    const auto h = [&](double n) {
        const double torque = solver.power_at(n, rho) / (2 * std::numbers::pi * n);
        return 60 * n / motor.kv + resistance * (torque / kt + motor.i0) - 14.8;
    };
    const FullThrottle f = hover_full_throttle(solver, rho, motor, share);
    QVERIFY(f.found);
    const double n = f.rpm / 60;
    QVERIFY(std::abs(h(n)) < 1e-9);
    QVERIFY2(f.rpm > 4000 && f.rpm < 6000, qPrintable(QString::number(f.rpm)));
    for (double below = 4000.0 / 60 / 1.5; below < n * (1 - 1e-9); below += 0.01) {
        QVERIFY2(h(below) < 0, qPrintable(QString::number(below * 60)));
    }
}

QTEST_APPLESS_MAIN(tst_hover_drive)
#include "tst_hover_drive.moc"
