// Full throttle: a propeller of constant coefficients, where the speed is the root of a
// quadratic, the extrapolation limit, no source, and on a two-band propeller the drive at
// the full-throttle thrust needing exactly the whole of the battery's voltage.

#include <QtTest>
#include <cmath>
#include <numbers>

#include "coefficient_tables.h"
#include "core/performance/full_throttle.h"

using namespace quorrin;
using coeff::band;
using coeff::Propeller;

namespace {

bool close(double a, double b, double relative) {
    return std::abs(a - b) <= relative * std::abs(b);
}

constexpr double rho = 1.225;
constexpr double V = 15;           // m/s
constexpr double D = 10 * 0.0254;  // m
const Motor motor{"", 800, 0.05, 0.8, std::nullopt};

// 4S of 0.005 ohm a cell through a controller of 95 % and 0.01 ohm.
Supply supply() {
    Battery b;
    b.cells = 4;
    return battery_supply(b, 3000, 0.8, Controller{0.95, 0.01});
}

// One band at 7200 RPM with CT 0.1 and CP 0.05 at every J from 0.2 to 0.6.
PropTables constant_propeller() {
    return coeff::tables({Propeller{10.0, "5", band(7200, 0.1, 0, 0.05, {0.2, 0.4, 0.6}), {}}});
}

}  // namespace

class tst_full_throttle : public QObject {
    Q_OBJECT

  private slots:
    void closed_form();
    void extrapolation_limit_data();
    void extrapolation_limit();
    void without_a_source();
    void whole_voltage_on_two_bands();
    void breaks_a_rounding_apart();
};

void tst_full_throttle::closed_form() {
    // With CP constant the torque is Q = CP rho n^2 D^5 / (2 pi), so full throttle,
    // 60 n / Kv + R (Q / Kt + I0) = U_oc with R = Rm + R_esc + R_b / eta, is the quadratic
    //   a n^2 + b n + c = 0,  a = R CP rho D^5 / (2 pi Kt), b = 60 / Kv, c = R I0 - U_oc.
    // Kv 800, Rm 0.05, I0 0.8; 14.8 V, R_b 0.02, eta 0.95, R_esc 0.01:
    //   R = 0.05 + 0.01 + 0.021053 = 0.081053 ohm, Kt = 0.011937 N-m/A
    //   a = 0.00035716, b = 0.075, c = -14.735
    //   n = 169.622 /s = 10177.3 RPM (J = 15 / (169.622 x 0.254) = 0.348, within 0.2-0.6,
    //   169.6 / 120 = 1.41 times the band's speed, within 1.5)
    //   T = CT rho n^2 D^4 = 0.1 x 1.225 x 28771.8 x 0.0041623 = 14.670 N
    //   Q = 0.29652 N-m, I = Q / Kt + I0 = 25.64 A
    const PropTables tables = constant_propeller();
    DesignSolver solver;
    QCOMPARE(solver.prepare(tables, 0), DesignReason::found);
    ThrottleCurve curve;
    curve.prepare(solver, V, rho);
    const FullThrottle f = curve.solve(motor, supply());
    QVERIFY(f.found);
    const double R = 0.05 + 0.01 + 4 * 0.005 / 0.95;
    const double Kt = 60 / (2 * std::numbers::pi * 800);
    const double a = R * 0.05 * rho * std::pow(D, 5) / (2 * std::numbers::pi * Kt);
    const double b = 60.0 / 800;
    const double c = R * 0.8 - 14.8;
    const double n = (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
    QVERIFY(close(f.rpm, 60 * n, 1e-12));
    QVERIFY(close(f.rpm, 10177.34, 1e-6));
    QVERIFY(close(f.thrust, 0.1 * rho * n * n * std::pow(D, 4), 1e-12));
    QVERIFY(close(f.thrust, 14.6702, 1e-5));
    QVERIFY(close(f.torque, 0.29652, 1e-4));
    QVERIFY(close(f.current, f.torque / Kt + 0.8, 1e-14));
}

void tst_full_throttle::extrapolation_limit_data() {
    QTest::addColumn<double>("limit");
    QTest::addColumn<bool>("found");
    // The answer lies 169.622 / 120 = 1.4135 times above the band's speed.
    QTest::newRow("1.5") << 1.5 << true;
    QTest::newRow("1.42") << 1.42 << true;
    QTest::newRow("1.41") << 1.41 << false;
    QTest::newRow("1, the measured speeds only") << 1.0 << false;
}

void tst_full_throttle::extrapolation_limit() {
    QFETCH(double, limit);
    QFETCH(bool, found);
    const PropTables tables = constant_propeller();
    DesignSolver solver;
    solver.prepare(tables, 0);
    ThrottleCurve curve;
    curve.prepare(solver, V, rho, limit);
    const FullThrottle f = curve.solve(motor, supply());
    QCOMPARE(f.found, found);
    QCOMPARE(std::isnan(f.thrust), !found);
}

void tst_full_throttle::without_a_source() {
    const PropTables tables = constant_propeller();
    DesignSolver solver;
    solver.prepare(tables, 0);
    ThrottleCurve curve;
    curve.prepare(solver, V, rho);
    QVERIFY(!curve.solve(motor, Supply{}).found);
    // An airspeed beyond every measured J: no stretch of speeds, nothing found.
    curve.prepare(solver, 500, rho);
    QVERIFY(!curve.solve(motor, supply()).found);
}

void tst_full_throttle::whole_voltage_on_two_bands() {
    // Two bands whose CT falls with J and whose CP differs: between them the coefficients
    // are interpolated in n, so the torque is a cubic in n. At the full-throttle thrust the
    // design-condition answer is at the same speed, and the drive there needs the whole of
    // the battery's voltage under load: a throttle of 1.
    const PropTables tables =
        coeff::tables({Propeller{10.0,
                                 "5",
                                 band(6000, 0.12, 0.1, 0.045, {0.2, 0.3, 0.4, 0.5, 0.6}) +
                                     band(9000, 0.125, 0.11, 0.05, {0.25, 0.35, 0.45, 0.55}),
                                 {}}});
    DesignSolver solver;
    QCOMPARE(solver.prepare(tables, 0), DesignReason::found);
    ThrottleCurve curve;
    curve.prepare(solver, V, rho);
    for (const double kv : {500.0, 650.0, 800.0}) {
        const Motor m{"", kv, 0.05, 0.8, std::nullopt};
        const FullThrottle f = curve.solve(m, supply());
        QVERIFY2(f.found, qPrintable(QString::number(kv)));
        const DesignResult point = solver.solve({f.thrust, V, rho});
        QVERIFY(point.status != DesignStatus::none);
        QVERIFY(close(point.rpm, f.rpm, 1e-9));
        const Drive d = drive(m, point, supply());
        QVERIFY2(close(d.throttle, 1, 1e-9), qPrintable(QString::number(d.throttle, 'g', 17)));
    }
}

void tst_full_throttle::breaks_a_rounding_apart() {
    // At the airspeed where J = 0.4 falls at the band's own speed (V = 0.4 x 120 /s x D),
    // that speed and the band's may come out one rounding apart: a stretch too narrow for
    // three distinct samples. The answer above it (169.622 /s, J = 0.283) is found as
    // on the constant propeller at any airspeed, and is a number.
    const PropTables tables = constant_propeller();
    DesignSolver solver;
    QCOMPARE(solver.prepare(tables, 0), DesignReason::found);
    const auto narrow = [&](double velocity) {
        std::vector<double> breaks;
        solver.speed_breaks(velocity, breaks);
        for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
            const double a = breaks[i];
            const double b = breaks[i + 1];
            if (!(a + (b - a) * 0.25 < a + (b - a) * 0.5)) {
                return true;
            }
        }
        return false;
    };
    double velocity = 0.4 * 120 * D;
    for (int step = 0; step < 64 && !narrow(velocity); ++step) {
        velocity = std::nextafter(velocity, 0.0);
    }
    QVERIFY2(narrow(velocity), "no airspeed with two breaks a rounding apart");
    ThrottleCurve curve;
    curve.prepare(solver, velocity, rho);
    const FullThrottle f = curve.solve(motor, supply());
    QVERIFY(f.found);
    QVERIFY(close(f.rpm, 10177.34, 1e-6));
    QVERIFY(close(f.thrust, 14.6702, 1e-5));
}

QTEST_GUILESS_MAIN(tst_full_throttle)
#include "tst_full_throttle.moc"
