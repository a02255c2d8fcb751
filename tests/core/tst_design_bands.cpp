// The speed bands built once for a whole catalogue: each propeller's bands, points and
// lines as the solver builds them for that propeller alone, the speed breaks they give at
// any airspeed, rankings from them bit for bit those from the tables, and a catalogue copy
// that builds bands of its own.

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "coefficient_tables.h"
#include "core/performance/design_bands.h"
#include "core/performance/design_condition.h"
#include "core/performance/design_ranking.h"
#include "core/selection/answer.h"
#include "core/selection/catalogue.h"

using namespace quorrin;
using coeff::band;
using coeff::Point;
using coeff::Propeller;

Q_DECLARE_METATYPE(quorrin::DesignRankingOptions)

namespace {

const std::vector<double> Js{0.2, 0.4, 0.6, 0.8};

// Runs as a tunnel gives them: four speeds whose J range shrinks as the speed rises, CT
// and CP falling with J, two runs of one speed repeating a J.
Propeller runs(double diameter_in, double pitch) {
    std::vector<Point> points;
    const double Jz = 0.9 * pitch;
    const double rpms[] = {3000, 4000, 5000, 6000};
    for (int k = 0; k < 4; ++k) {
        const double J_max = Jz * (0.95 - 0.12 * k);
        for (int i = 0; i <= 9; ++i) {
            const double J = 0.1 + (J_max - 0.1) * i / 9;
            const double CT = (1 + 0.02 * k) * 0.11 * (1 - (J / Jz) * (J / Jz));
            const double CP = (1 + 0.02 * k) * pitch * (0.05 - 0.012 * (J / Jz) * (J / Jz));
            points.push_back({rpms[k] + (i % 2) * 7, J, CT, CP});
        }
        points.push_back({rpms[k] + 3, J_max, 0.11 * (1 - (J_max / Jz) * (J_max / Jz)),
                          pitch * (0.05 - 0.012 * (J_max / Jz) * (J_max / Jz))});
    }
    return {diameter_in, "5", points, {}};
}

// Propellers of every kind, their blocks of different lengths: usable ones between one
// without a diameter, one whose only band has a single point, and one without points.
PropTables catalogue_tables() {
    Propeller text = runs(9, 1.0);
    text.diameter = std::string("nine");
    const Propeller single{10.0, "6", {{6000, 0.4, 0.08, 0.05}}, {}};
    const Propeller empty{10.0, "7", {}, {}};
    const Propeller two{
        10.0, "6", band(6000, 0.12, 0.1, 0.05, Js) + band(9000, 0.12, 0.1, 0.06, Js), {}};
    PropTables tables =
        coeff::tables({runs(9, 1.0), text, runs(14, 1.15), single, two, empty, runs(5, 0.85)});
    tables.SOURCE.assign(7, "UIUC propeller data, measured");
    tables.SOURCE[4] = "maker's performance table, computed (p10x6.dat)";
    return tables;
}

bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every figure of two results alike, not-a-numbers included.
bool same(const DesignResult& a, const DesignResult& b) {
    return a.status == b.status && a.reason == b.reason && same_bits(a.rpm, b.rpm) &&
           same_bits(a.advance_ratio, b.advance_ratio) && same_bits(a.efficiency, b.efficiency) &&
           same_bits(a.power, b.power) && same_bits(a.torque, b.torque) &&
           same_bits(a.beyond, b.beyond) && same_bits(a.tip_mach, b.tip_mach) &&
           same_bits(a.limit, b.limit);
}

}  // namespace

class tst_design_bands : public QObject {
    Q_OBJECT

  private slots:
    void each_propeller_as_built_alone();
    void lines_pass_through_their_points();
    void speed_breaks_data();
    void speed_breaks();
    void ranking_from_bands_is_the_ranking_from_tables_data();
    void ranking_from_bands_is_the_ranking_from_tables();
    void a_copied_catalogue_builds_its_own_bands();
};

void tst_design_bands::each_propeller_as_built_alone() {
    const PropTables tables = catalogue_tables();
    const DesignBands all(tables);
    QCOMPARE(all.size(), std::size_t(7));
    const DesignReason reasons[] = {DesignReason::found, DesignReason::no_diameter,
                                    DesignReason::found, DesignReason::no_band,
                                    DesignReason::found, DesignReason::no_forward_flight,
                                    DesignReason::found};
    for (std::size_t p = 0; p < all.size(); ++p) {
        DesignBands alone;
        alone.add(tables, p);
        const PropellerBands a = all[p];
        const PropellerBands b = alone[0];
        QCOMPARE(a.reason, reasons[p]);
        QCOMPARE(a.reason, b.reason);
        QCOMPARE(a.computed, p == 4);
        QVERIFY(same_bits(a.diameter, b.diameter));
        QCOMPARE(a.bands.size(), b.bands.size());
        QCOMPARE(a.points.size(), b.points.size());
        QCOMPARE(a.speeds_per_velocity.size(), b.speeds_per_velocity.size());
        for (std::size_t i = 0; i < a.bands.size(); ++i) {
            QVERIFY(same_bits(a.bands[i].n, b.bands[i].n));
            QCOMPARE(a.bands[i].first, b.bands[i].first);
            QCOMPARE(a.bands[i].count, b.bands[i].count);
        }
        for (std::size_t i = 0; i < a.points.size(); ++i) {
            QVERIFY(same_bits(a.points[i].J, b.points[i].J));
            QVERIFY(same_bits(a.points[i].CT, b.points[i].CT));
            QVERIFY(same_bits(a.points[i].CP, b.points[i].CP));
        }
        // The solver's own bands of the propeller are these too.
        DesignSolver solver;
        QCOMPARE(solver.prepare(tables, p), a.reason);
        QCOMPARE(solver.bands().size(), a.bands.size());
        QCOMPARE(solver.points().size(), a.points.size());
    }
    // Four nominal speeds, the repeated J of each averaged: ten points a band.
    QCOMPARE(all[0].bands.size(), std::size_t(4));
    for (const SpeedBand& b : all[0].bands) {
        QCOMPARE(b.count, std::size_t(10));
    }
}

void tst_design_bands::lines_pass_through_their_points() {
    const DesignBands all(catalogue_tables());
    for (const std::size_t p : {0, 2, 4, 6}) {
        const PropellerBands b = all[p];
        for (const SpeedBand& band : b.bands) {
            for (std::size_t i = band.first; i + 1 < band.first + band.count; ++i) {
                const BandLine& line = b.lines[i];
                for (const BandPoint& q : {b.points[i], b.points[i + 1]}) {
                    QVERIFY(std::abs(line.CT_at_zero + line.CT_slope * q.J - q.CT) < 1e-14);
                }
                QVERIFY(std::abs(b.points[i].CP +
                                 line.CP_slope * (b.points[i + 1].J - b.points[i].J) -
                                 b.points[i + 1].CP) < 1e-14);
            }
        }
    }
}

void tst_design_bands::speed_breaks_data() {
    QTest::addColumn<double>("velocity");
    QTest::addColumn<bool>("at_band");  // the velocity moved to make a break a band's speed
    QTest::newRow("10 m/s") << 10.0 << false;
    QTest::newRow("a band's speed among them") << 0.0 << true;
    QTest::newRow("zero") << 0.0 << false;
    QTest::newRow("negative") << -10.0 << false;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
}

void tst_design_bands::speed_breaks() {
    QFETCH(double, velocity);
    QFETCH(bool, at_band);
    const PropTables tables = catalogue_tables();
    DesignSolver solver;
    QCOMPARE(solver.prepare(tables, 2), DesignReason::found);
    if (at_band) {
        // An airspeed at which the slowest band's speed gives its second point's J exactly.
        const double n = solver.bands()[0].n;
        const double per_V = solver.points()[solver.bands()[0].first + 1].n_per_V;
        velocity = n / per_V;
        for (int k = 0; k < 64 && velocity * per_V != n; ++k) {
            velocity = std::nextafter(velocity, velocity * per_V < n ? 2 * velocity : 0.0);
        }
        QCOMPARE(velocity * per_V, n);
    }
    // Every band's speed and every speed at which the airspeed gives a point's J, sorted,
    // each once.
    std::vector<double> expected;
    for (const SpeedBand& b : solver.bands()) {
        expected.push_back(b.n);
    }
    for (const BandPoint& q : solver.points()) {
        expected.push_back(velocity * q.n_per_V);
    }
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    std::vector<double> breaks;
    solver.speed_breaks(velocity, breaks);
    QCOMPARE(breaks.size(), expected.size());
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        QVERIFY2(same_bits(breaks[i], expected[i]), qPrintable(QString::number(i)));
    }
    QVERIFY(std::adjacent_find(breaks.begin(), breaks.end(), std::greater_equal<double>()) ==
            breaks.end());
    QVERIFY(breaks.size() > solver.bands().size() || !(velocity > 0));
}

void tst_design_bands::ranking_from_bands_is_the_ranking_from_tables_data() {
    QTest::addColumn<std::vector<DesignPoint>>("points");
    QTest::addColumn<DesignRankingOptions>("options");
    const double inf = std::numeric_limits<double>::infinity();
    DesignRankingOptions plain;
    DesignRankingOptions unlimited;
    unlimited.limits = {inf, inf, standard_speed_of_sound};
    DesignRankingOptions filtered = unlimited;
    filtered.kept = {true, true, false, true, true, true, true};
    filtered.max_rpm = 7000;
    DesignRankingOptions mean = unlimited;
    mean.score = Score::mean;
    mean.limits.max_extrapolation = 1.2;
    // Thrusts from a fraction of a newton to beyond what the small propellers give, at
    // airspeeds within and beyond the runs, and one not positive.
    std::vector<DesignPoint> sweep;
    for (const double V : {0.0, 3.0, 8.0, 15.0, 30.0}) {
        for (const double T : {0.05, 0.5, 2.0, 8.0, 30.0}) {
            sweep.push_back({T, V, 1.225});
        }
    }
    QTest::newRow("one point") << std::vector<DesignPoint>{{2.0, 10.0, 1.225}} << plain;
    QTest::newRow("a sweep, unlimited") << sweep << unlimited;
    QTest::newRow("a sweep, the default limits") << sweep << plain;
    QTest::newRow("filtered, an RPM limit") << sweep << filtered;
    QTest::newRow("several points, by the mean")
        << std::vector<DesignPoint>{{1.0, 8.0, 1.225}, {3.0, 12.0, 1.1}, {0.5, -4.0, 1.225}}
        << mean;
}

void tst_design_bands::ranking_from_bands_is_the_ranking_from_tables() {
    QFETCH(std::vector<DesignPoint>, points);
    QFETCH(DesignRankingOptions, options);
    const PropTables tables = catalogue_tables();
    const DesignBands bands(tables);
    const DesignRanking a = rank_by_design(tables, points, options);
    const DesignRanking b = rank_by_design(bands, points, options);
    QCOMPARE(b.propellers, a.propellers);
    QCOMPARE(b.order, a.order);
    QCOMPARE(b.left_out, a.left_out);
    QCOMPARE(b.results.size(), a.results.size());
    std::size_t answered = 0;
    for (std::size_t i = 0; i < a.results.size(); ++i) {
        QVERIFY2(same(a.results[i], b.results[i]), qPrintable(QString("result %1").arg(i)));
        answered += a.results[i].status != DesignStatus::none ? 1 : 0;
    }
    for (std::size_t p = 0; p < a.propellers; ++p) {
        QVERIFY(same_bits(a.scores[p], b.scores[p]));
    }
    QVERIFY(answered > 0);
}

void tst_design_bands::a_copied_catalogue_builds_its_own_bands() {
    // Two alike propellers: measured, until a copy's SOURCE calls the second computed.
    const Propeller two{
        10.0, "6", band(6000, 0.12, 0.1, 0.05, Js) + band(9000, 0.12, 0.1, 0.06, Js), {}};
    PropTables tables = coeff::tables({two, two});
    tables.SOURCE = {"UIUC propeller data, measured", "UIUC propeller data, measured"};
    const selection::Catalogue original = selection::catalogue_of(tables);
    selection::Query query;
    query.order = selection::Order::design;
    const double D = 10 * metres_per_inch;
    const double V = 60 * D;  // J = 60 / n
    const double n = 120;
    query.points = {{1.2 * D * D * D * D * (0.12 * n * n - 0.1 * (V / D) * n), V, 1.2}};
    QCOMPARE(selection::answer(original, query).status(1), DesignStatus::measured);

    selection::Catalogue copy = original;
    copy.tables.SOURCE[1] = "maker's performance table, computed (p10x6.dat)";
    QCOMPARE(selection::answer(copy, query).status(1), DesignStatus::computed);
    selection::Catalogue assigned = selection::catalogue_of(coeff::tables({two}));
    QCOMPARE(selection::answer(assigned, query).counts().propellers, std::size_t(1));
    assigned = copy;
    QCOMPARE(selection::answer(assigned, query).status(1), DesignStatus::computed);
    QCOMPARE(selection::answer(original, query).status(1), DesignStatus::measured);
}

QTEST_GUILESS_MAIN(tst_design_bands)
#include "tst_design_bands.moc"
