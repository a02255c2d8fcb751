// The order of many propeller and motor pairs against the order rule applied pair by pair
// (a stable sort by group, then system efficiency highest first), the same over the speed
// bands built once, the first rows alone asked for, and each pair's full-throttle thrust
// against the curve solved for that motor alone: with keys spread, piled into runs of
// equal efficiency, and all in one group; and lists of motors each exactly at its current
// limit and just below it, on a battery whose limit is one pair's current exactly or that
// cannot feed some propellers, of lengths that leave the loops over several motors at a
// time a remainder.

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "coefficient_tables.h"
#include "core/performance/design_ranking.h"
#include "core/performance/drive_ranking.h"
#include "core/performance/full_throttle.h"

using namespace quorrin;
using coeff::band;
using coeff::Propeller;

namespace {

constexpr double rho = 1.225;
constexpr double V = 15;  // m/s

// Four propellers with an operating point at 5 N and 15 m/s (two measured within their
// bands, two beyond their one band's speed: extrapolated) and one without (a text
// diameter).
PropTables propellers() {
    return coeff::tables(
        {Propeller{10.0,
                   "5",
                   band(6000, 0.12, 0.1, 0.045, {0.2, 0.3, 0.4, 0.5, 0.6}) +
                       band(9000, 0.125, 0.11, 0.05, {0.25, 0.35, 0.45, 0.55}),
                   {}},
         Propeller{10.0, "5", band(4000, 0.1, 0, 0.05, {0.2, 0.4, 0.6, 0.8}), {}},
         Propeller{std::string("ten"), "5", band(6000, 0.1, 0, 0.05, {0.2, 0.4}), {}},
         Propeller{12.0,
                   "6",
                   band(4000, 0.11, 0.08, 0.04, {0.2, 0.3, 0.4, 0.5, 0.6, 0.7}) +
                       band(7000, 0.115, 0.09, 0.045, {0.2, 0.3, 0.4, 0.5, 0.6, 0.7}),
                   {}},
         Propeller{9.0, "4.5", band(5000, 0.12, 0.05, 0.05, {0.3, 0.5, 0.7}), {}}});
}

// count motors of Kv 400 to 2650 (27.75 more from one figure to the next, modulo that
// range); each figure repeats `run` times in a row (equal keys), and every third figure
// has a current limit that some pairs exceed.
std::vector<Motor> motor_list(int count, int run) {
    std::vector<Motor> motors;
    for (int i = 0; i < count; ++i) {
        const int f = i / run;
        Motor m{"m" + std::to_string(i), 400 + 0.75 * ((37 * f) % 3000), 0.02 + 0.0004 * (f % 97),
                0.2 + 0.003 * (f % 53), std::nullopt};
        if (f % 3 == 1) {
            m.max_current = 6 + f % 20;
        }
        motors.push_back(m);
    }
    return motors;
}

// The order's group of a pair: feasible measured, feasible extrapolated, infeasible
// measured, infeasible extrapolated, without an operating point.
int group_of(const Drive& d, const DesignResult& point) {
    if (!d.valid) {
        return 4;
    }
    return (d.feasible ? 0 : 2) + (within_data(point.status) ? 0 : 1);
}

// The ranking of every pair of the list against the order rule applied pair by pair (a
// stable sort by group, then system efficiency highest first), over the speed bands too,
// the first rows alone, and each pair's full-throttle thrust against the curve solved for
// that motor alone; groups: how many of the five groups hold pairs.
void check_against_the_rule(const PropTables& tables, const DesignRanking& design,
                            const std::vector<Motor>& list, const Supply& supply, int& groups) {
    const bool battery = supply.voltage.has_value();
    const DriveRanking ranking = rank_drives(tables, design, list, supply);

    // Every pair in catalogue order, then list order, sorted stably by the rule.
    struct Pair {
        DrivePair pair;
        int group;
        double efficiency;
    };
    std::vector<Pair> expected;
    std::size_t feasible = 0;
    std::vector<bool> present(5, false);
    for (std::uint32_t p = 0; p < tables.DIAMETER.size(); ++p) {
        const DesignResult& point = design.result(p, 0);
        for (std::uint32_t m = 0; m < list.size(); ++m) {
            const Drive d = drive(list[m], point, supply);
            const double e = std::isnan(d.system_efficiency)
                                 ? -std::numeric_limits<double>::infinity()
                                 : d.system_efficiency;
            expected.push_back({{p, m}, group_of(d, point), d.valid ? e : 0});
            feasible += d.valid && d.feasible ? 1 : 0;
            present[static_cast<std::size_t>(expected.back().group)] = true;
        }
    }
    groups = static_cast<int>(std::count(present.begin(), present.end(), true));
    std::stable_sort(expected.begin(), expected.end(), [](const Pair& a, const Pair& b) {
        return a.group != b.group ? a.group < b.group : a.efficiency > b.efficiency;
    });
    QCOMPARE(ranking.order.size(), expected.size());
    QCOMPARE(ranking.feasible, feasible);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const DrivePair got = ranking.order[i];
        const DrivePair want = expected[i].pair;
        QVERIFY2(got.propeller == want.propeller && got.motor == want.motor,
                 qPrintable(QString("row %1: %2/%3, expected %4/%5")
                                .arg(i)
                                .arg(got.propeller)
                                .arg(got.motor)
                                .arg(want.propeller)
                                .arg(want.motor)));
    }

    // Over the speed bands built once for the catalogue: the same order and thrusts.
    const DesignBands bands(tables);
    const DriveRanking from_bands = rank_drives(bands, design, list, supply);
    QCOMPARE(from_bands.order.size(), ranking.order.size());
    for (std::size_t i = 0; i < ranking.order.size(); ++i) {
        QVERIFY(from_bands.order[i].propeller == ranking.order[i].propeller &&
                from_bands.order[i].motor == ranking.order[i].motor);
    }
    QCOMPARE(from_bands.max_thrust.size(), ranking.max_thrust.size());
    for (std::size_t i = 0; i < ranking.max_thrust.size(); ++i) {
        QVERIFY(from_bands.max_thrust[i] == ranking.max_thrust[i] ||
                (std::isnan(from_bands.max_thrust[i]) && std::isnan(ranking.max_thrust[i])));
    }

    // Only the first rows asked for: the same rows, every pair still counted.
    const std::size_t first_rows = std::min<std::size_t>(expected.size() - 1, 500);
    const DriveRanking first =
        rank_drives(tables, design, list, supply, {}, max_drive_pairs, first_rows);
    QCOMPARE(first.order.size(), first_rows);
    QCOMPARE(first.pairs, expected.size());
    QCOMPARE(first.feasible, feasible);
    for (std::size_t i = 0; i < first_rows; ++i) {
        QVERIFY(first.order[i].propeller == ranking.order[i].propeller &&
                first.order[i].motor == ranking.order[i].motor);
    }

    // Each pair's full-throttle thrust is the curve's for that motor alone.
    std::size_t found = 0;
    for (std::uint32_t p = 0; p < tables.DIAMETER.size(); ++p) {
        const bool has_point = design.result(p, 0).status != DesignStatus::none;
        DesignSolver solver;
        if (has_point) {
            solver.prepare(tables, p);
        }
        for (std::uint32_t m = 0; m < list.size(); ++m) {
            const double got = ranking.max_thrust_of({p, m});
            if (!battery || !has_point) {
                QVERIFY(std::isnan(got));
                continue;
            }
            // A fresh curve for each motor: no search starting where another's ended.
            ThrottleCurve alone;
            alone.prepare(solver, V, rho);
            const FullThrottle f = alone.solve(list[m], supply);
            QVERIFY(f.found ? got == f.thrust : std::isnan(got));
            found += f.found ? 1 : 0;
        }
    }
    QVERIFY(!battery || found > 0);
}

}  // namespace

class tst_drive_ranking : public QObject {
    Q_OBJECT

  private slots:
    void order_and_full_throttle_data();
    void order_and_full_throttle();
    void limits_at_their_edge_in_a_list_data();
    void limits_at_their_edge_in_a_list();
};

void tst_drive_ranking::order_and_full_throttle_data() {
    QTest::addColumn<int>("motors");
    QTest::addColumn<int>("run");
    QTest::addColumn<bool>("battery");
    QTest::addColumn<int>("groups");  // how many of the five groups hold pairs, at least
    QTest::newRow("spread, on a battery") << 3000 << 1 << true << 4;
    QTest::newRow("runs of 40 equal motors") << 4000 << 40 << true << 4;
    QTest::newRow("one motor 2000 times") << 2000 << 2000 << true << 2;
    QTest::newRow("spread, without a source") << 3000 << 1 << false << 3;
    QTest::newRow("a few") << 7 << 1 << true << 2;
}

void tst_drive_ranking::order_and_full_throttle() {
    QFETCH(int, motors);
    QFETCH(int, run);
    QFETCH(bool, battery);
    QFETCH(int, groups);
    const PropTables tables = propellers();
    const DesignRanking design = rank_by_design(tables, {{5.0, V, rho}});
    const std::vector<Motor> list = motor_list(motors, run);
    Battery b;
    b.cells = 3;
    b.max_current = 12;
    const Supply supply = battery ? battery_supply(b, 2200) : Supply{};

    int present = 0;
    check_against_the_rule(tables, design, list, supply, present);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(present >= groups);
}

void tst_drive_ranking::limits_at_their_edge_in_a_list_data() {
    QTest::addColumn<int>("motors");
    QTest::addColumn<double>("resistance");  // the pack's, ohm
    // Each motor twice: its current limit exactly its current, then just below it; the
    // battery's limit exactly the middle motor's battery current. Lists of odd lengths
    // leave the loops over several motors at a time a remainder.
    QTest::newRow("one motor") << 1 << 0.03;
    QTest::newRow("three motors") << 3 << 0.03;
    QTest::newRow("nine motors") << 9 << 0.03;
    QTest::newRow("some cannot be fed") << 9 << 1.3;
}

void tst_drive_ranking::limits_at_their_edge_in_a_list() {
    QFETCH(int, motors);
    QFETCH(double, resistance);
    const PropTables tables = propellers();
    const DesignRanking design = rank_by_design(tables, {{5.0, V, rho}});
    // The edges at the second propeller's point, which every motor of the list drives within
    // the voltage; the first needs more power than a pack of 1.3 ohm gives.
    const DesignResult& point = design.result(1, 0);
    QVERIFY(point.status != DesignStatus::none);
    Battery b;
    b.cells = 6;
    b.pack_resistance = resistance;
    Supply supply = battery_supply(b, 2200);
    std::vector<Motor> list;
    std::vector<Drive> at_point;
    for (const Motor& m : motor_list(motors, 1)) {
        const Drive d = drive(m, point, supply);
        for (const double limit : {d.current, std::nextafter(d.current, 0.0)}) {
            Motor edge = m;
            edge.max_current = limit;
            list.push_back(edge);
            at_point.push_back(d);
        }
    }
    supply.max_current = at_point[at_point.size() / 2].battery_current;
    std::size_t cannot = 0;
    std::size_t feasible = 0;
    for (std::size_t p = 0; p < design.propellers; ++p) {
        for (const Motor& m : list) {
            const Drive d = drive(m, design.result(p, 0), supply);
            cannot += d.limit == DriveLimit::battery_power ? 1 : 0;
            feasible += d.feasible ? 1 : 0;
        }
    }
    QCOMPARE(cannot > 0, resistance > 1);
    QVERIFY(feasible > 0);
    int groups = 0;
    check_against_the_rule(tables, design, list, supply, groups);
    if (QTest::currentTestFailed()) {
        return;
    }
    // At the edge point each motor exactly at its current limit ranks among the feasible
    // pairs (the first ones of the order) unless the battery's limit holds it, and just
    // below its limit among the infeasible.
    const DriveRanking ranking = rank_drives(tables, design, list, supply);
    for (std::uint32_t m = 0; m < list.size(); ++m) {
        const auto at = std::find_if(ranking.order.begin(), ranking.order.end(),
                                     [&](DrivePair q) { return q.propeller == 1 && q.motor == m; });
        QVERIFY(at != ranking.order.end());
        const bool ranked_feasible =
            static_cast<std::size_t>(at - ranking.order.begin()) < ranking.feasible;
        const bool within_battery = at_point[m].battery_current <= *supply.max_current;
        QCOMPARE(ranked_feasible, m % 2 == 0 && within_battery);
    }
}

QTEST_GUILESS_MAIN(tst_drive_ranking)
#include "tst_drive_ranking.moc"
