// The ranking over catalogues built in code: every row is what the window's closest-point
// call gives for that propeller, and the order rules (matched by efficiency, the rest by
// distance, propellers without a usable point last, ties in catalogue order) at one and
// at several design points.

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <QtTest>

#include "core/closest_point.h"
#include "core/errors.h"
#include "core/performance/design_condition.h"
#include "core/ranking.h"
#include "core/units.h"

using namespace quorrin;

namespace {

bool same_double(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    return std::memcmp(&a, &b, sizeof a) == 0;
}

NumberArray numbers(const std::vector<double>& values) {
    NumberArray array;
    array.values = values;
    for (const double v : array.values) {
        array.whole = array.whole && std::isfinite(v) && v == std::trunc(v);
    }
    return array;
}

struct Row {
    double v;  // mph
    double rpm;
    double hp;
    double eff;
};

// Propellers with their blocks given as 1-based [start, end] point rows, over the rows.
PropTables catalogue(const std::vector<std::pair<double, double>>& blocks,
                     const std::vector<Row>& rows) {
    PropTables tables;
    std::vector<double> start;
    std::vector<double> end;
    for (const auto& [s, e] : blocks) {
        start.push_back(s);
        end.push_back(e);
    }
    tables.STARTNUM = numbers(start);
    tables.ENDNUM = numbers(end);
    std::vector<double> v, rpm, hp, eff;
    for (const Row& r : rows) {
        v.push_back(r.v);
        rpm.push_back(r.rpm);
        hp.push_back(r.hp);
        eff.push_back(r.eff);
    }
    tables.V = numbers(v);
    tables.RPM = numbers(rpm);
    tables.HP = numbers(hp);
    tables.EFF = numbers(eff);
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        tables.DIAMETER.push_back(Cell{Cell::Kind::Number, 10.0 + static_cast<double>(k), {}});
        tables.PITCH.push_back(Cell{Cell::Kind::Text, 0.0, "6"});
    }
    return tables;
}

// The largest block first, so that the reused curve buffers shrink along the way.
PropTables crafted() {
    return catalogue(
        {
            {1, 5},    // 0: a static row among four moving ones
            {6, 7},    // 1: two rows at the same distance (the earlier, 4000 RPM, wins)
            {8, 9},    // 2: a row of zero efficiency nearest the design point
            {10, 9},   // 3: empty block
            {10, 20},  // 4: block running past the end of the point rows
            {14, 16},  // 5: block wholly past the end
            {12, 12},  // 6: only the static row: infinite thrust at an infinite distance
        },
        {{0, 5000, 0.3, 0.4},
         {20, 5000, 0.3, 0.5},
         {40, 5000, 0.35, 0.6},
         {60, 5000, 0.4, 0.72},
         {80, 5000, 0.45, 0.7},
         {50, 4000, 0.1, 0.6},
         {50, 6000, 0.1, 0.6},
         {56, 5000, 0.05, 0.0},
         {100, 5000, 1.0, 0.5},
         {30, 7000, 0.2, 0.55},
         {45, 7000, 0.25, 0.65},
         {0, 3000, 0.1, 0.5}});
}

// A row giving the wanted thrust (at the reference density) at v mph with efficiency eff.
Row row_for(double thrust, double v_mph, double eff, double rpm = 5000) {
    return {v_mph, rpm, thrust * metres_per_second_per_mph * v_mph / (eff * 745.7), eff};
}

// One row per propeller from a list of rows, blocks in order.
PropTables one_row_each(const std::vector<Row>& rows) {
    std::vector<std::pair<double, double>> blocks;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        blocks.emplace_back(k + 1, k + 1);
    }
    return catalogue(blocks, rows);
}

// 25 m/s is 55.923 mph; 15 m/s is 33.554 mph.
constexpr double at25 = 25 / metres_per_second_per_mph;
constexpr double at15 = 15 / metres_per_second_per_mph;

}  // namespace

Q_DECLARE_METATYPE(quorrin::PropTables)
Q_DECLARE_METATYPE(std::vector<quorrin::DesignPoint>)
Q_DECLARE_METATYPE(quorrin::MatchWindow)
Q_DECLARE_METATYPE(quorrin::Score)

class tst_ranking : public QObject {
    Q_OBJECT

  private slots:
    void rows_are_the_windows_results_data();
    void rows_are_the_windows_results();
    void crafted_cases_are_what_they_claim();
    void catalogue_errors_are_listed();
    void order_data();
    void order();
};

void tst_ranking::rows_are_the_windows_results_data() {
    QTest::addColumn<double>("thrust");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("density");
    QTest::newRow("initial inputs") << 1.0 << 25.0 << 1.225;
    QTest::newRow("near the static row") << 10.0 << 2.0 << 1.0;
    QTest::newRow("thin air, slow") << 0.5 << 10.0 << 0.6;
    QTest::newRow("reference density") << 3.0 << 20.0 << rho_ref;
}

void tst_ranking::rows_are_the_windows_results() {
    QFETCH(double, thrust);
    QFETCH(double, velocity);
    QFETCH(double, density);
    const PropTables tables = crafted();
    const Ranking ranking = rank_propellers(tables, {{thrust, velocity, density}});
    QCOMPARE(ranking.propellers, std::size_t{7});
    QCOMPARE(ranking.results.size(), std::size_t{7});

    for (std::size_t p = 0; p < ranking.propellers; ++p) {
        const PointResult& r = ranking.result(p, 0);
        // A fresh state for each propeller, as the window has after selecting it.
        ThrustCurve curve;
        try {
            const ClosestPoint c =
                closest_operating_point(tables, p, {thrust, velocity, density}, curve);
            QVERIFY2(r.usable, qPrintable(QString("propeller %1").arg(p)));
            QCOMPARE(r.closest.efficiency_text, c.efficiency_text);
            QCOMPARE(r.closest.rpm_text, c.rpm_text);
            QCOMPARE(r.closest.torque_text, c.torque_text);
            QVERIFY(same_double(r.closest.closest_V, c.closest_V));
            QVERIFY(same_double(r.closest.closest_T, c.closest_T));
            QVERIFY(same_double(r.closest.efficiency, c.efficiency));
            QVERIFY(same_double(r.closest.torque, c.torque));
            // The distance is the calculation's own: the root of the sum of squares.
            const double a = c.closest_T - thrust;
            const double b = c.closest_V - velocity;
            QVERIFY(same_double(r.closest.distance, std::sqrt(a * a + b * b)));
            QCOMPARE(r.within, std::abs(b) <= 5 && std::abs(a) <= 1);
        } catch (const ValueError& error) {
            QVERIFY2(!r.usable, qPrintable(QString("propeller %1").arg(p)));
            // An empty block is a propeller without forward-flight data (a static-only one).
            const Block block = select_block(tables, p);
            QCOMPARE(r.reason,
                     block.last <= block.first
                         ? std::string(design_reason_text(DesignReason::no_forward_flight))
                         : std::string(error.what()));
        }
    }
}

void tst_ranking::crafted_cases_are_what_they_claim() {
    // The rows above compare against the window's call; these pin down that the crafted
    // catalogue really holds the cases it is meant to (figures worked out with python3).
    const Ranking r = rank_propellers(crafted(), {{1.0, 25.0, 1.225}});
    QCOMPARE(r.result(0, 0).closest.rpm_text, std::string("5000"));
    QCOMPARE(r.result(0, 0).closest.efficiency_text, std::string("72.0"));
    QCOMPARE(r.result(1, 0).closest.rpm_text, std::string("4000"));
    QCOMPARE(r.result(2, 0).closest.efficiency_text, std::string("0.0"));
    QCOMPARE(r.result(2, 0).closest.torque_text, std::string("nan"));
    QVERIFY(r.result(2, 0).within);
    QVERIFY(!r.result(3, 0).usable);
    QVERIFY(r.result(3, 0).reason == "no forward-flight data");
    QVERIFY(r.result(4, 0).usable);
    QCOMPARE(r.result(4, 0).closest.rpm_text, std::string("7000"));
    QVERIFY(!r.result(5, 0).usable);
    QVERIFY(r.result(6, 0).usable);
    QVERIFY(std::isinf(r.result(6, 0).closest.distance));
    QVERIFY(!r.result(6, 0).within);
    // Matched: 1 (60 %, 1.0 N and 2.6 m/s off), 2 (0 %); then by distance 4 (7.00),
    // 0 (7.23), 6 (inf); then 3, 5.
    QVERIFY(r.result(1, 0).within);
    QCOMPARE(r.order, (std::vector<std::size_t>{1, 2, 4, 0, 6, 3, 5}));
}

void tst_ranking::catalogue_errors_are_listed() {
    // A start row that cannot serve as a row number is the catalogue's fault, not the
    // design point's: the window reports it; the ranking lists the propeller without a
    // usable point and says why, keeping the others.
    PropTables tables = crafted();
    tables.STARTNUM.values[1] = std::nan("");
    const Ranking r = rank_propellers(tables, {{1.0, 25.0, 1.225}});
    QVERIFY(!r.result(1, 0).usable);
    QVERIFY2(r.result(1, 0).reason.find("STARTNUM") != std::string::npos,
             r.result(1, 0).reason.c_str());
    QVERIFY(r.result(0, 0).usable);
    QCOMPARE(r.order, (std::vector<std::size_t>{2, 4, 0, 6, 1, 3, 5}));
}

void tst_ranking::order_data() {
    QTest::addColumn<PropTables>("tables");
    QTest::addColumn<std::vector<DesignPoint>>("points");
    QTest::addColumn<MatchWindow>("window");
    QTest::addColumn<Score>("score");
    QTest::addColumn<std::vector<std::size_t>>("order");

    const std::vector<DesignPoint> one{{1.0, 25.0, rho_ref}};
    // 0 outside (2.5 N off), 1 inside at 60 %, 2 no usable point (efficiency and airspeed
    // 0), 3 inside at 70 %, 4 outside but nearer (1.5 N off), 5 the same as 1.
    const PropTables single = one_row_each({row_for(3.5, at25, 0.5),
                                            row_for(1.2, at25, 0.6),
                                            {0, 5000, 0.1, 0.0},
                                            row_for(0.9, at25, 0.7),
                                            row_for(2.5, at25, 0.8),
                                            row_for(1.2, at25, 0.6)});
    QTest::newRow("one point") << single << one << MatchWindow{} << Score::min
                               << std::vector<std::size_t>{3, 1, 5, 4, 0, 2};
    QTest::newRow("one point, wider window") << single << one << MatchWindow{5.0, 2.0} << Score::min
                                             << std::vector<std::size_t>{4, 3, 1, 5, 0, 2};

    // Two design points, 1 N at 25 m/s and 2 N at 15 m/s; each propeller a row near each.
    const std::vector<DesignPoint> two{{1.0, 25.0, rho_ref}, {2.0, 15.0, rho_ref}};
    const PropTables several =
        catalogue({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 9}},
                  {// 0: inside at both, 80 % and 50 %: min 50, mean 65
                   row_for(1.1, at25, 0.8),
                   row_for(2.1, at15, 0.5),
                   // 1: inside at both, 60 % and 60 %
                   row_for(1.1, at25, 0.6),
                   row_for(2.1, at15, 0.6),
                   // 2: inside at the first, 3 N off at the second
                   row_for(1.1, at25, 0.9),
                   row_for(5.0, at15, 0.9),
                   // 3: 2 N off at both: outside, but its largest distance is the smaller
                   row_for(3.0, at25, 0.7),
                   row_for(4.0, at15, 0.7),
                   // 4: no usable point
                   {0, 5000, 0.1, 0.0}});
    QTest::newRow("two points, lowest efficiency")
        << several << two << MatchWindow{} << Score::min << std::vector<std::size_t>{1, 0, 3, 2, 4};
    QTest::newRow("two points, mean efficiency") << several << two << MatchWindow{} << Score::mean
                                                 << std::vector<std::size_t>{0, 1, 3, 2, 4};
}

void tst_ranking::order() {
    QFETCH(PropTables, tables);
    QFETCH(std::vector<DesignPoint>, points);
    QFETCH(MatchWindow, window);
    QFETCH(Score, score);
    QFETCH(std::vector<std::size_t>, order);
    const Ranking ranking = rank_propellers(tables, points, window, score);
    QCOMPARE(ranking.order, order);
}

QTEST_APPLESS_MAIN(tst_ranking)
#include "tst_ranking.moc"
