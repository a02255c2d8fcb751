// The operating point at the design condition against cases worked by hand: two speed
// bands with the same CT(J) = 0.12 - 0.1 J (so the thrust at a speed n is the closed form
// rho D^4 (0.12 n^2 - 0.1 (V/D) n)), an exact hit on a measured point, held bands, every
// reason for no point, equal advance ratios averaged and a band of one point left out; one
// band alone between two, the limits and their reasons, computed tables, and a sweep of the
// thrust over propellers shaped like measured ones that finds no gap.

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "coefficient_tables.h"
#include "core/performance/design_condition.h"
#include "core/performance/design_ranking.h"
#include "test_support.h"

using namespace quorrin;
using coeff::band;
using coeff::Point;
using coeff::Propeller;

Q_DECLARE_METATYPE(quorrin::DesignStatus)
Q_DECLARE_METATYPE(quorrin::DesignReason)
Q_DECLARE_METATYPE(coeff::Propeller)
Q_DECLARE_METATYPE(quorrin::DesignLimits)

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

// No limit at all: what the data give, however far beyond them.
DesignLimits unlimited() {
    const double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, standard_speed_of_sound};
}

// A propeller shaped as wind-tunnel runs are: CT and CP falling with J and rising a little
// with the speed (Reynolds number), the fast runs ending at lower J than the slow ones, two
// runs of a speed sharing their last J a little apart in CT; pitch stretches the J of the
// shape (CT zero at J = 0.9 pitch) and the power it takes.
Propeller measured_shape(double diameter_in, double pitch) {
    std::vector<Point> points;
    const double Jz = 0.9 * pitch;
    const auto CT = [&](double J, double gain) { return gain * 0.11 * (1 - (J / Jz) * (J / Jz)); };
    const auto CP = [&](double J, double gain) {
        return gain * pitch * (0.05 - 0.012 * (J / Jz) * (J / Jz));
    };
    const double rpms[] = {3000, 4000, 5000, 6000};
    for (int k = 0; k < 4; ++k) {
        const double rpm = rpms[k];
        const double gain = 1 + 0.02 * k;
        const double J_max = Jz * (0.95 - 0.12 * k);
        for (int i = 0; i <= 12; ++i) {
            const double J = 0.1 + (J_max - 0.1) * i / 12;
            points.push_back({rpm + (i % 2) * 7, J, CT(J, gain), CP(J, gain)});
        }
        // A second run at the same speed repeats its last J with a CT 1 % apart.
        points.push_back({rpm + 3, J_max, 1.01 * CT(J_max, gain), CP(J_max, gain)});
    }
    return {diameter_in, "5", points, {}};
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
    void advance_ratios_a_rounding_apart_are_one();
    void one_band_alone_between_two();
    void limits_data();
    void limits();
    void within_the_data_carries_its_figures();
    void computed_tables_are_computed();
    void ranking_puts_computed_with_measured();
    void thrust_sweep_has_no_gap_data();
    void thrust_sweep_has_no_gap();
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
    const double V = metres_per_second_per_mph * tables.V.values[row];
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
    // At no airspeed no speed gives a measured J (every one is above 0).
    QTest::newRow("no airspeed") << two_bands() << 1.0 << 0.0 << DesignReason::airspeed_outside;
    // The largest thrust: the fast band held up to J = 0.2 at n = 300/s, about 45 N.
    QTest::newRow("thrust above") << two_bands() << 1000.0 << 60 * D << DesignReason::thrust_above;
    // The least: J = 0.8 (CT 0.04) at n = 75/s, the slow band held: about 1.1 N.
    QTest::newRow("thrust below") << two_bands() << 0.5 << 60 * D << DesignReason::thrust_below;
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
    const DesignResult r = solver.solve(tables, 0, {thrust, velocity, rho}, unlimited());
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

void tst_design_condition::advance_ratios_a_rounding_apart_are_one() {
    // Two runs of one speed report J = 0.6 with CT 0.06 and 0.0612; after the unit
    // conversions their J differ in the last digits. They are one point, their mean.
    const double J = 0.6;
    const double J_next = J * (1 + 4e-16 * 8);
    QVERIFY(J_next != J);
    const Propeller prop{D_in,
                         "6",
                         {{6000, 0.2, 0.10, 0.05},
                          {6000, 0.4, 0.08, 0.05},
                          {6010, J, 0.06, 0.05},
                          {6005, J_next, 0.0612, 0.05},
                          {6000, 0.8, 0.04, 0.05}},
                         {}};
    const PropTables tables = coeff::tables({prop});
    DesignSolver solver;
    QCOMPARE(solver.prepare(tables, 0), DesignReason::found);
    QCOMPARE(solver.points().size(), std::size_t(4));
    QVERIFY(close(solver.points()[2].J, J, 1e-12));
    QVERIFY(close(solver.points()[2].CT, 0.0606, 1e-9));
    QVERIFY(close(solver.points()[2].n_per_V, 1 / (solver.points()[2].J * D), 1e-12));
    // Thrust in steps of 0.1 % across the point's thrust at the band's speed: an answer at
    // every one, the speed rising with the thrust.
    const double n = solver.bands()[0].n;
    const double V = J * n * D;
    const double T_point = rho * n * n * D4 * 0.0606;
    double previous = 0;
    for (int i = -20; i <= 20; ++i) {
        const double T = T_point * (1 + 0.001 * i);
        const DesignResult r = solver.solve({T, V, rho}, unlimited());
        QVERIFY2(r.status != DesignStatus::none,
                 qPrintable(QString("none at %1 N: %2")
                                .arg(T, 0, 'g', 17)
                                .arg(QString::fromStdString(design_reason_text(r)))));
        QVERIFY(r.rpm > previous);
        previous = r.rpm;
    }
}

void tst_design_condition::one_band_alone_between_two() {
    // 6000 RPM (n = 100/s) measured at J 0.2-0.8, 9000 RPM (n = 150/s) only up to J 0.5.
    // At V/D = 60/s and n = 110/s, J = 0.545: only the slow band has it, and it applies
    // alone, CT = 0.12 - 0.1 J and CP 0.05.
    const Propeller prop{
        D_in,
        "6",
        band(6000, 0.12, 0.1, 0.05, Js) + band(9000, 0.12, 0.1, 0.06, {0.2, 0.35, 0.5}),
        {}};
    const PropTables tables = coeff::tables({prop});
    const double V = 60 * D;
    const double T = thrust_at(110, V);
    DesignSolver solver;
    const DesignResult r = solver.solve(tables, 0, {T, V, rho});
    QCOMPARE(r.reason, DesignReason::found);
    QCOMPARE(r.status, DesignStatus::extrapolated);
    QVERIFY2(close(r.rpm, 6600, 1e-12), qPrintable(QString::number(r.rpm, 'g', 17)));
    const double J = 60.0 / 110;
    QVERIFY(close(r.efficiency, J * (0.12 - 0.1 * J) / 0.05, 1e-11));
    QCOMPARE(r.beyond, 1.0);
    // Where both have the J (n = 130/s, J = 0.46) they are interpolated: measured.
    const DesignResult both = solver.solve(tables, 0, {thrust_at(130, V), V, rho});
    QCOMPARE(both.status, DesignStatus::measured);
    QVERIFY(close(both.rpm, 7800, 1e-12));
    // Above the fastest band, where it lacks the J (V/D = 80/s, n = 155/s: J = 0.516), the
    // band nearest in speed that has it, the slow one, applies alone.
    const double V_fast = 80 * D;
    const DesignResult held = solver.solve(tables, 0, {thrust_at(155, V_fast), V_fast, rho});
    QCOMPARE(held.status, DesignStatus::extrapolated);
    QVERIFY2(close(held.rpm, 60 * 155, 1e-12), qPrintable(QString::number(held.rpm, 'g', 17)));
    const double J_fast = 80.0 / 155;
    QVERIFY(close(held.efficiency, J_fast * (0.12 - 0.1 * J_fast) / 0.05, 1e-11));
    QVERIFY(close(held.beyond, 155.0 / 150, 1e-12));
}

void tst_design_condition::limits_data() {
    QTest::addColumn<double>("n");         // the operating point's speed, 1/s
    QTest::addColumn<double>("v_over_d");  // V / D, 1/s
    QTest::addColumn<DesignLimits>("limits");
    QTest::addColumn<DesignReason>("reason");
    QTest::addColumn<double>("beyond");
    QTest::addColumn<QString>("text");
    const DesignLimits defaults;
    // n = 345/s, 2.3 times the fastest band (150/s), J = 0.232.
    QTest::newRow("above the fastest")
        << 345.0 << 80.0 << defaults << DesignReason::beyond_fastest << 2.3
        << "needs 2.3\u00d7 the fastest measured speed (limit 1.5\u00d7)";
    // n = 80/s, 1.25 times below the slowest band (100/s), J = 0.75.
    QTest::newRow("below the slowest")
        << 80.0 << 60.0 << DesignLimits{1.2, 0.7, 340.3} << DesignReason::beyond_slowest << 1.25
        << "needs 1.25\u00d7 below the slowest measured speed (limit 1.2\u00d7)";
    // n = 140/s within the bands: tip Mach pi 140 0.254 / 340.3 = 0.3283.
    QTest::newRow("tip Mach") << 140.0 << 60.0 << DesignLimits{1.5, 0.3, 340.3}
                              << DesignReason::tip_mach << 1.0 << "tip Mach 0.33 (limit 0.3)";
    // The same in colder air, sound at 300 m/s: 0.3724.
    QTest::newRow("tip Mach in cold air")
        << 140.0 << 60.0 << DesignLimits{1.5, 0.35, 300.0} << DesignReason::tip_mach << 1.0
        << "tip Mach 0.37 (limit 0.35)";
    QTest::newRow("within every limit")
        << 140.0 << 60.0 << defaults << DesignReason::found << 1.0 << "";
    QTest::newRow("held within the limit")
        << 200.0 << 60.0 << defaults << DesignReason::found << 200.0 / 150 << "";
}

void tst_design_condition::limits() {
    QFETCH(double, n);
    QFETCH(double, v_over_d);
    QFETCH(DesignLimits, limits);
    QFETCH(DesignReason, reason);
    QFETCH(double, beyond);
    QFETCH(QString, text);
    const PropTables tables = coeff::tables({two_bands()});
    const double V = v_over_d * D;
    DesignSolver solver;
    const DesignResult r = solver.solve(tables, 0, {thrust_at(n, V), V, rho}, limits);
    QCOMPARE(r.reason, reason);
    QVERIFY(close(r.beyond, beyond, 1e-12));
    QVERIFY(close(r.tip_mach, std::numbers::pi * n * D / limits.speed_of_sound, 1e-12));
    QCOMPARE(QString::fromStdString(design_reason_text(r)), text);
    if (reason == DesignReason::found) {
        QVERIFY(close(r.rpm, 60 * n, 1e-12));
    } else {
        QCOMPARE(r.status, DesignStatus::none);
        QVERIFY(std::isnan(r.rpm) && std::isnan(r.efficiency));
        // Without limits the same condition has its operating point.
        const DesignResult free = solver.solve(tables, 0, {thrust_at(n, V), V, rho}, unlimited());
        QCOMPARE(free.reason, DesignReason::found);
        QVERIFY(close(free.rpm, 60 * n, 1e-12));
    }
}

void tst_design_condition::within_the_data_carries_its_figures() {
    // n = 120/s, D = 0.254 m: tip speed 95.76 m/s, Mach 0.2814 at 340.3 m/s.
    const PropTables tables = coeff::tables({two_bands()});
    const double V = 60 * D;
    DesignSolver solver;
    const DesignResult r = solver.solve(tables, 0, {thrust_at(120, V), V, rho});
    QCOMPARE(r.status, DesignStatus::measured);
    QCOMPARE(r.beyond, 1.0);
    QVERIFY(close(r.tip_mach, std::numbers::pi * 120 * 0.254 / 340.3, 1e-12));
    QVERIFY(r.tip_mach > 0.28 && r.tip_mach < 0.29);
    QVERIFY(std::isnan(r.limit));
    QCOMPARE(design_reason_text(r), std::string());
}

void tst_design_condition::computed_tables_are_computed() {
    PropTables tables = coeff::tables({two_bands(), two_bands()});
    tables.SOURCE = {"maker's performance table, computed (p10x6.dat)",
                     "test-stand export, measured (run (computed).csv)"};
    const double V = 60 * D;
    DesignSolver solver;
    QCOMPARE(solver.solve(tables, 0, {thrust_at(120, V), V, rho}).status, DesignStatus::computed);
    QCOMPARE(solver.solve(tables, 1, {thrust_at(120, V), V, rho}).status, DesignStatus::measured);
    // Beyond the bands it is extrapolated, whatever the source.
    QCOMPARE(solver.solve(tables, 0, {thrust_at(200, V), V, rho}).status,
             DesignStatus::extrapolated);
}

void tst_design_condition::ranking_puts_computed_with_measured() {
    // Three propellers alike but for their CP (so their efficiency) and source: a measured
    // one at CP 0.06, a computed one at CP 0.05 (more efficient), and one whose points lie
    // only below the design speed, held (extrapolated) at CP 0.04, the most efficient.
    const Propeller measured{
        D_in, "6", band(6000, 0.12, 0.1, 0.06, Js) + band(9000, 0.12, 0.1, 0.06, Js), {}};
    const Propeller computed{
        D_in, "6", band(6000, 0.12, 0.1, 0.05, Js) + band(9000, 0.12, 0.1, 0.05, Js), {}};
    const Propeller held{D_in, "6", band(4800, 0.12, 0.1, 0.04, Js), {}};
    PropTables tables = coeff::tables({held, measured, computed});
    tables.SOURCE = {"test-stand export, measured (a.csv)", "UIUC propeller data, measured",
                     "maker's performance table, computed (b.dat)"};
    const double V = 60 * D;
    const DesignRanking ranking = rank_by_design(tables, {{thrust_at(120, V), V, rho}});
    QCOMPARE(ranking.status(0), DesignStatus::extrapolated);
    QCOMPARE(ranking.status(1), DesignStatus::measured);
    QCOMPARE(ranking.status(2), DesignStatus::computed);
    QCOMPARE(ranking.order, (std::vector<std::size_t>{2, 1, 0}));
}

void tst_design_condition::thrust_sweep_has_no_gap_data() {
    QTest::addColumn<Propeller>("propeller");
    QTest::addColumn<double>("velocity");
    QTest::newRow("9 in at 10 m/s") << measured_shape(9, 1.0) << 10.0;
    QTest::newRow("9 in at 18 m/s") << measured_shape(9, 1.0) << 18.0;
    QTest::newRow("14 in at 12 m/s") << measured_shape(14, 1.15) << 12.0;
    QTest::newRow("5 in at 8 m/s") << measured_shape(5, 0.85) << 8.0;
    QTest::newRow("11 in at 25 m/s") << measured_shape(11, 1.3) << 25.0;
}

void tst_design_condition::thrust_sweep_has_no_gap() {
    QFETCH(Propeller, propeller);
    QFETCH(double, velocity);
    const PropTables tables = coeff::tables({propeller});
    DesignSolver solver;
    QCOMPARE(solver.prepare(tables, 0), DesignReason::found);
    // Thrust from 0.01 N up in steps of 0.2 %, until well past the last answer.
    std::size_t answers = 0;
    bool answered = false;
    double gap_at = 0;  // the first thrust without an answer after one with
    for (double T = 0.01; T < 2000; T *= 1.002) {
        const DesignResult r = solver.solve({T, velocity, 1.225}, unlimited());
        if (r.status != DesignStatus::none) {
            QVERIFY2(
                gap_at == 0,
                qPrintable(
                    QString("no answer at %1 N, between two answers").arg(gap_at, 0, 'g', 10)));
            QVERIFY2(std::isfinite(r.rpm) && r.efficiency > 0 && r.efficiency < 0.9,
                     qPrintable(QString("%1 N: %2 RPM, efficiency %3, J %4")
                                    .arg(T)
                                    .arg(r.rpm)
                                    .arg(r.efficiency)
                                    .arg(r.advance_ratio)));
            ++answers;
            answered = true;
        } else if (answered && gap_at == 0) {
            gap_at = T;
        }
    }
    QVERIFY2(answers > 100, qPrintable(QString::number(answers)));
}

QTEST_GUILESS_MAIN(tst_design_condition)
#include "tst_design_condition.moc"
