// The operating point at the design condition against cases worked by hand: two speed
// bands with the same CT(J) = 0.12 - 0.1 J (so the thrust at a speed n is the closed form
// rho D^4 (0.12 n^2 - 0.1 (V/D) n)), an exact hit on a measured point, held bands, every
// reason for no point, equal advance ratios averaged and a band of one point left out.

#include <QtTest>
#include <cmath>
#include <numbers>

#include "coefficient_tables.h"
#include "core/performance/design_condition.h"
#include "test_support.h"

using namespace quorrin;
using coeff::band;
using coeff::Point;
using coeff::Propeller;

Q_DECLARE_METATYPE(quorrin::DesignStatus)
Q_DECLARE_METATYPE(quorrin::DesignReason)
Q_DECLARE_METATYPE(coeff::Propeller)

using testsupport::close;

namespace {

constexpr double D_in = 10;                   // inches
constexpr double D = D_in * metres_per_inch;  // 0.254 m
constexpr double rho = 1.2;                   // kg/m^3
const double D4 = std::pow(D, 4);             // m^4
const std::vector<double> Js{0.2, 0.4, 0.6, 0.8};

// 6000 RPM (n = 100/s) with CP 0.05 and 9000 RPM (n = 150/s) with CP 0.06.
Propeller two_bands() {
    return {D_in, "6", band(6000, 0.12, 0.1, 0.05, Js) + band(9000, 0.12, 0.1, 0.06, Js), {}};
}

// The thrust of the two-band propeller at speed n and airspeed V (CT the same in both).
double thrust_at(double n, double V) {
    return rho * D4 * (0.12 * n * n - 0.1 * (V / D) * n);
}

}  // namespace

class tst_design_condition : public QObject {
    Q_OBJECT

  private slots:
    void closed_form_data();
    void closed_form();
    void exact_hit_on_a_measured_point();
    void no_point_data();
    void no_point();
    void equal_advance_ratios_are_averaged();
    void a_band_of_one_point_is_left_out();
    void bands_follow_the_nominal_speed_rule();
    void curve_passes_through_the_design_point();
    void row_order_does_not_matter_data();
    void row_order_does_not_matter();
};

void tst_design_condition::closed_form_data() {
    QTest::addColumn<double>("n");
    QTest::addColumn<double>("CP");
    QTest::addColumn<DesignStatus>("status");
    // V = 15.24 m/s, so V/D = 60/s and J = 60/n throughout.
    // n = 120: J = 0.5, CT = 0.07, CP = 0.05 + (20/50) 0.01 = 0.054, efficiency 0.648148...
    QTest::newRow("between the bands") << 120.0 << 0.054 << DesignStatus::measured;
    // n = 200 (above 150): J = 0.3, the fast band held, CP = 0.06.
    QTest::newRow("fast band held") << 200.0 << 0.06 << DesignStatus::extrapolated;
    // n = 90 (below 100): J = 2/3, the slow band held, CP = 0.05.
    QTest::newRow("slow band held") << 90.0 << 0.05 << DesignStatus::extrapolated;
}

void tst_design_condition::closed_form() {
    QFETCH(double, n);
    QFETCH(double, CP);
    QFETCH(DesignStatus, status);
    const double V = 60 * D;
    const double T = thrust_at(n, V);
    const PropTables tables = coeff::tables({two_bands()});
    DesignSolver solver;
    const DesignResult r = solver.solve(tables, 0, {T, V, rho});
    QCOMPARE(r.status, status);
    QCOMPARE(r.reason, DesignReason::found);
    QVERIFY2(close(r.rpm, 60 * n, 1e-12), qPrintable(QString::number(r.rpm, 'g', 17)));
    const double J = 60 / n;
    const double CT = 0.12 - 0.1 * J;
    QVERIFY(close(r.advance_ratio, J, 1e-12));
    QVERIFY(close(r.efficiency, J * CT / CP, 1e-11));
    const double P = CP * rho * n * n * n * std::pow(D, 5);
    QVERIFY(close(r.power, P, 1e-11));
    QVERIFY(close(r.torque, P / (2 * std::numbers::pi * n), 1e-11));
}

void tst_design_condition::exact_hit_on_a_measured_point() {
    // The 9000 RPM row at J = 0.4: the thrust it gives, scaled to rho, at its airspeed.
    const PropTables tables = coeff::tables({two_bands()});
    const std::size_t row = 5;
    QCOMPARE(tables.RPM.values[row], 9000.0);
    const double V = Kv * tables.V.values[row];
    const double P = watts_per_horsepower * tables.HP.values[row];
    const double T = tables.EFF.values[row] * P / V * rho / rho_ref;
    DesignSolver solver;
    const DesignResult r = solver.solve(tables, 0, {T, V, rho});
    QCOMPARE(r.status, DesignStatus::measured);
    QVERIFY2(close(r.rpm, 9000, 1e-12), qPrintable(QString::number(r.rpm, 'g', 17)));
    QVERIFY(close(r.efficiency, tables.EFF.values[row], 1e-12));
    QVERIFY(close(r.advance_ratio, 0.4, 1e-12));
    QVERIFY(close(r.power, P * rho / rho_ref, 1e-12));
}

void tst_design_condition::no_point_data() {
    QTest::addColumn<Propeller>("propeller");
    QTest::addColumn<double>("thrust");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<DesignReason>("reason");
    QTest::newRow("block starts at row 0")
        << Propeller{D_in, "6", {}, {}} << 1.0 << 15.0 << DesignReason::unusable_block;
    Propeller text = two_bands();
    text.diameter = std::string("ten");
    QTest::newRow("text diameter") << text << 1.0 << 15.0 << DesignReason::no_diameter;
    Propeller zero = two_bands();
    zero.diameter = 0.0;
    QTest::newRow("zero diameter") << zero << 1.0 << 15.0 << DesignReason::no_diameter;
    QTest::newRow("bands of one point each")
        << Propeller{D_in,
                     "6",
                     band(6000, 0.12, 0.1, 0.05, {0.3}) + band(9000, 0.12, 0.1, 0.05, {0.5}),
                     {}}
        << 1.0 << 15.0 << DesignReason::no_band;
    // Rows without power or at zero airspeed are not usable.
    QTest::newRow("no usable row")
        << Propeller{D_in, "6", {}, {{20, 6000, 0, 0.5}, {0, 6000, 0.1, 0.5}, {30, 0, 0.1, 0.5}}}
        << 1.0 << 15.0 << DesignReason::no_band;
    // 6000 RPM measured at J 0.5-0.6, 12000 RPM at J 0.8-0.9, V/D = 80/s: held below 100/s
    // J = 80/n needs n in [133, 160]; at 100/s J = 0.8; held above 200/s n in [89, 100];
    // at 200/s J = 0.4; between them the bands share no J.
    QTest::newRow("airspeed outside") << Propeller{D_in,
                                                   "6",
                                                   band(6000, 0.12, 0.1, 0.05, {0.5, 0.6}) +
                                                       band(12000, 0.12, 0.1, 0.05, {0.8, 0.9}),
                                                   {}}
                                      << 1.0 << 80 * D << DesignReason::airspeed_outside;
    // The largest thrust: the fast band held up to J = 0.2 at n = 300/s, about 45 N.
    QTest::newRow("thrust not reached")
        << two_bands() << 1000.0 << 60 * D << DesignReason::thrust_not_reached;
}

void tst_design_condition::no_point() {
    QFETCH(Propeller, propeller);
    QFETCH(double, thrust);
    QFETCH(double, velocity);
    QFETCH(DesignReason, reason);
    PropTables tables = coeff::tables({propeller});
    if (reason == DesignReason::unusable_block) {
        tables.STARTNUM.values[0] = 0;
    }
    DesignSolver solver;
    const DesignResult r = solver.solve(tables, 0, {thrust, velocity, rho});
    QCOMPARE(r.status, DesignStatus::none);
    QCOMPARE(r.reason, reason);
    QVERIFY(std::isnan(r.rpm) && std::isnan(r.efficiency) && std::isnan(r.power));
    QVERIFY(!design_reason_text(reason).empty());
}

void tst_design_condition::equal_advance_ratios_are_averaged() {
    // Two rows at J = 0.2 with CT 0.09 and 0.11 stand for one with their mean, 0.10.
    const Propeller pair{
        D_in, "6", {{6000, 0.2, 0.09, 0.05}, {6000, 0.6, 0.06, 0.05}, {6000, 0.2, 0.11, 0.05}}, {}};
    const Propeller mean{D_in, "6", {{6000, 0.2, 0.10, 0.05}, {6000, 0.6, 0.06, 0.05}}, {}};
    DesignSolver solver;
    const PropTables pair_tables = coeff::tables({pair});
    // At V = 0.4 (100/s) D the mean line gives CT = 0.08 and 4.06 N at 100/s: 3 N lies
    // below the band's speed, where it is held.
    const double V = 0.4 * 100 * D;
    const DesignResult a = solver.solve(pair_tables, 0, {3.0, V, rho});
    QCOMPARE(solver.bands().size(), std::size_t(1));
    QCOMPARE(solver.points().size(), std::size_t(2));
    QVERIFY(close(solver.points()[0].CT, 0.10, 1e-12));
    const PropTables mean_tables = coeff::tables({mean});
    const DesignResult b = solver.solve(mean_tables, 0, {3.0, V, rho});
    QCOMPARE(a.status, DesignStatus::extrapolated);
    QVERIFY(close(a.rpm, b.rpm, 1e-12));
    QVERIFY(close(a.efficiency, b.efficiency, 1e-12));
}

void tst_design_condition::a_band_of_one_point_is_left_out() {
    // The 9000 RPM band has a single point, so the 6000 RPM band stands alone.
    const Propeller with{
        D_in, "6", band(6000, 0.12, 0.1, 0.05, Js) + band(9000, 0.2, 0.1, 0.08, {0.5}), {}};
    const Propeller without{D_in, "6", band(6000, 0.12, 0.1, 0.05, Js), {}};
    const double V = 60 * D;
    const double T = thrust_at(120, V);
    DesignSolver solver;
    const PropTables with_tables = coeff::tables({with});
    const DesignResult a = solver.solve(with_tables, 0, {T, V, rho});
    QCOMPARE(solver.bands().size(), std::size_t(1));
    const PropTables without_tables = coeff::tables({without});
    const DesignResult b = solver.solve(without_tables, 0, {T, V, rho});
    QCOMPARE(a.status, DesignStatus::extrapolated);
    QVERIFY(close(a.rpm, 7200, 1e-12));
    QCOMPARE(a.rpm, b.rpm);
    QCOMPARE(a.efficiency, b.efficiency);
}

void tst_design_condition::bands_follow_the_nominal_speed_rule() {
    // 6100 is within 2.5 % of 6000 and joins its band; 6200 (3.3 % above) starts the next.
    const Propeller prop{D_in,
                         "6",
                         {{6000, 0.2, 0.1, 0.05},
                          {6100, 0.4, 0.08, 0.05},
                          {6200, 0.3, 0.09, 0.05},
                          {6200, 0.5, 0.07, 0.05}},
                         {}};
    const PropTables tables = coeff::tables({prop});
    DesignSolver solver;
    QCOMPARE(solver.prepare(tables, 0), DesignReason::found);
    QCOMPARE(solver.bands().size(), std::size_t(2));
    QCOMPARE(solver.bands()[0].count, std::size_t(2));
    QVERIFY(close(solver.bands()[0].n, (6000.0 / 60 + 6100.0 / 60) / 2, 1e-15));
    QVERIFY(close(solver.bands()[1].n, 6200.0 / 60, 1e-15));
}

void tst_design_condition::curve_passes_through_the_design_point() {
    const double V = 60 * D;
    const double T = thrust_at(120, V);
    const PropTables tables = coeff::tables({two_bands()});
    DesignSolver solver;
    const DesignResult r = solver.solve(tables, 0, {T, V, rho});
    DesignCurve curve;
    solver.curve(curve);
    QVERIFY(curve.velocity.size() > 2);
    // Over the measured J 0.2 to 0.8 at n = 120/s, airspeed rising.
    QVERIFY(close(curve.velocity.front(), 0.2 * 120 * D, 1e-12));
    QVERIFY(close(curve.velocity.back(), 0.8 * 120 * D, 1e-12));
    QVERIFY(std::is_sorted(curve.velocity.begin(), curve.velocity.end()));
    std::size_t i = 1;
    while (curve.velocity[i] < V) {
        ++i;
    }
    const double t = (V - curve.velocity[i - 1]) / (curve.velocity[i] - curve.velocity[i - 1]);
    const double T_at = curve.thrust[i - 1] + t * (curve.thrust[i] - curve.thrust[i - 1]);
    QVERIFY(close(T_at, T, 1e-9));
    // At every sample the thrust is the closed form at the same speed.
    for (std::size_t k = 0; k < curve.velocity.size(); ++k) {
        QVERIFY(close(curve.thrust[k], thrust_at(120, curve.velocity[k]), 1e-9));
    }
    // Efficiency J CT / CP with CP interpolated to 0.054 at n = 120/s.
    for (std::size_t k = 0; k < curve.velocity.size(); ++k) {
        const double J = curve.velocity[k] / (120 * D);
        QVERIFY(close(curve.efficiency[k], J * (0.12 - 0.1 * J) / 0.054, 1e-9));
    }
    QVERIFY(close(r.efficiency, 0.5 * 0.07 / 0.054, 1e-11));

    // No curve after a solve without a point.
    solver.solve(tables, 0, {1000.0, V, rho});
    solver.curve(curve);
    QVERIFY(curve.velocity.empty() && curve.thrust.empty());
}

void tst_design_condition::row_order_does_not_matter_data() {
    QTest::addColumn<std::vector<int>>("order");  // a permutation of the 8 rows of two_bands()
    QTest::newRow("reversed") << std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0};
    QTest::newRow("fast band first") << std::vector<int>{4, 5, 6, 7, 0, 1, 2, 3};
    QTest::newRow("runs interleaved") << std::vector<int>{0, 4, 1, 5, 2, 6, 3, 7};
    QTest::newRow("three runs") << std::vector<int>{2, 3, 6, 7, 0, 1, 4, 5};
    QTest::newRow("scattered") << std::vector<int>{5, 0, 7, 2, 4, 1, 6, 3};
}

void tst_design_condition::row_order_does_not_matter() {
    QFETCH(std::vector<int>, order);
    const Propeller sorted = two_bands();
    Propeller shuffled = sorted;
    for (std::size_t i = 0; i < order.size(); ++i) {
        shuffled.points[i] = sorted.points[static_cast<std::size_t>(order[i])];
    }
    const double V = 60 * D;
    const double T = thrust_at(120, V);
    DesignSolver solver;
    const PropTables a_tables = coeff::tables({sorted});
    const DesignResult a = solver.solve(a_tables, 0, {T, V, rho});
    const PropTables b_tables = coeff::tables({shuffled});
    const DesignResult b = solver.solve(b_tables, 0, {T, V, rho});
    QCOMPARE(solver.bands().size(), std::size_t(2));
    for (const SpeedBand& band : solver.bands()) {
        QCOMPARE(band.count, std::size_t(4));
        for (std::size_t i = 1; i < band.count; ++i) {
            QVERIFY(solver.points()[band.first + i - 1].J < solver.points()[band.first + i].J);
        }
    }
    QCOMPARE(b.status, a.status);
    QCOMPARE(b.rpm, a.rpm);
    QCOMPARE(b.efficiency, a.efficiency);
}

QTEST_GUILESS_MAIN(tst_design_condition)
#include "tst_design_condition.moc"
