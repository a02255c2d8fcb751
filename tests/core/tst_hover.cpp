// The hover answer from static points, against hand-worked cases, and the hover order.
#include <QtTest>
#include <cmath>
#include <limits>
#include <string>

#include "core/catalogue/prop_tables.h"
#include "core/catalogue/static_sheets.h"
#include "core/performance/hover.h"
#include "core/performance/hover_ranking.h"
#include "core/units.h"
#include "static_books.h"

using namespace quorrin;

namespace {

constexpr double no_value = std::numeric_limits<double>::quiet_NaN();

bool close(double a, double b, double relative = 1e-12) {
    return std::abs(a - b) <= relative * std::max(std::abs(a), std::abs(b));
}

using static_books::static_book;

// The two-point propeller of the hand-worked case: 2 N for 20 W at 3000 RPM (n = 50/s) and
// 9 N for 170 W at 6000 RPM (n = 100/s). With c = 1 / (rho_ref D^4) and e = 1 / (rho_ref
// D^5): CT = c (0.0008, 0.0009), so CT(n) = c (0.0007 + 0.000002 n) between them, and
// CP = e (0.00016, 0.00017), CP(n) = e (0.00015 + 0.0000002 n).
const std::vector<StaticPoint> two_points{{3000, 2, 20}, {6000, 9, 170}};

}  // namespace

class tst_hover : public QObject {
    Q_OBJECT

  private slots:
    void hand_worked_between_points();
    void answers_data();
    void answers();
    void density_and_figures();
    void hover_order();
};

// 5 N at rho_ref: n^2 CT(n) = 5 c gives n^3 + 350 n^2 - 2,500,000 = 0, whose root (Newton's
// method to the last digit) is n = 76.55644370746374/s, 4593.386622447824 RPM; the power
// n^3 (0.00015 + 2e-7 n) = 74.17332780597805 W; FM = 5^1.5 / (P sqrt(2 rho_ref pi 0.254^2 /
// 4)) = 0.42750314331596906 and 5 / 9.80665 * 1000 / P = 6.873873959419032 g/W.
void tst_hover::hand_worked_between_points() {
    const PropTables t = static_book({two_points});
    HoverSolver solver;
    QCOMPARE(solver.prepare(t, 0), DesignReason::found);
    const DesignResult r = solver.solve(5, rho_ref);
    QCOMPARE(r.status, DesignStatus::measured);
    QVERIFY2(close(r.rpm, 4593.386622447824), qPrintable(QString::number(r.rpm, 'g', 17)));
    QVERIFY2(close(r.power, 74.17332780597805), qPrintable(QString::number(r.power, 'g', 17)));
    QVERIFY(close(r.torque, r.power / (2 * M_PI * r.rpm / 60)));
    QCOMPARE(r.beyond, 1.0);
    QVERIFY(close(r.tip_mach, M_PI * r.rpm / 60 * 0.254 / 340.3));
    QVERIFY(close(solver.thrust_at(r.rpm / 60, rho_ref), 5));
    QVERIFY(close(figure_of_merit(5, r.power, rho_ref, 0.254), 0.42750314331596906));
    QVERIFY(close(grams_per_watt(5, r.power), 6.873873959419032));
    // Sanity: a propeller's figure of merit stays below 1 (the ideal rotor) and, measured,
    // below about 0.8.
    QVERIFY(figure_of_merit(5, r.power, rho_ref, 0.254) < 0.8);
}

void tst_hover::answers_data() {
    QTest::addColumn<double>("thrust");
    QTest::addColumn<double>("max_tip_mach");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("reason");
    QTest::addColumn<double>("rpm");
    QTest::addColumn<double>("power");
    QTest::addColumn<double>("beyond");
    const int measured = int(DesignStatus::measured);
    const int extrapolated = int(DesignStatus::extrapolated);
    const int none = int(DesignStatus::none);
    const int found = int(DesignReason::found);
    QTest::newRow("exact hit at the fast point")
        << 9.0 << 0.7 << measured << found << 6000.0 << 170.0 << 1.0;
    QTest::newRow("exact hit at the slow point")
        << 2.0 << 0.7 << measured << found << 3000.0 << 20.0 << 1.0;
    // Held above: n = 100 sqrt(12 / 9), P = 170 (n / 100)^3.
    const double above = 100 * std::sqrt(12.0 / 9.0);
    QTest::newRow("held above the fastest point")
        << 12.0 << 0.7 << extrapolated << found << 60 * above << 170 * std::pow(above / 100, 3)
        << above / 100;
    // Held below: n = 50 sqrt(1 / 2), P = 20 (n / 50)^3, beyond = 50 / n = sqrt 2.
    const double below = 50 * std::sqrt(0.5);
    QTest::newRow("held below the slowest point")
        << 1.0 << 0.7 << extrapolated << found << 60 * below << 20 * std::pow(below / 50, 3)
        << std::sqrt(2.0);
    QTest::newRow("twice below the slowest: beyond the limit")
        << 0.5 << 0.7 << none << int(DesignReason::beyond_slowest) << no_value << no_value << 2.0;
    // 9 N at 6000 RPM: tip Mach pi 100 0.254 / 340.3 = 0.2345.
    QTest::newRow("tip Mach above its limit")
        << 9.0 << 0.2 << none << int(DesignReason::tip_mach) << no_value << no_value << 1.0;
}

void tst_hover::answers() {
    QFETCH(double, thrust);
    QFETCH(double, max_tip_mach);
    QFETCH(int, status);
    QFETCH(int, reason);
    QFETCH(double, rpm);
    QFETCH(double, power);
    QFETCH(double, beyond);
    const PropTables t = static_book({two_points});
    HoverSolver solver;
    solver.prepare(t, 0);
    DesignLimits limits;
    limits.max_tip_mach = max_tip_mach;
    const DesignResult r = solver.solve(thrust, rho_ref, limits);
    QCOMPARE(int(r.status), status);
    QCOMPARE(int(r.reason), reason);
    QVERIFY2(std::isnan(rpm) ? std::isnan(r.rpm) : close(r.rpm, rpm),
             qPrintable(QString::number(r.rpm, 'g', 17)));
    QVERIFY2(std::isnan(power) ? std::isnan(r.power) : close(r.power, power),
             qPrintable(QString::number(r.power, 'g', 17)));
    QVERIFY2(close(r.beyond, beyond), qPrintable(QString::number(r.beyond, 'g', 17)));
}

// At another density the same thrust needs more speed: n^2 CT(n) = 5 c rho_ref / rho; at the
// answer the thrust at that density is 5 N and the power is rho n^3 D^5 CP(n).
void tst_hover::density_and_figures() {
    const PropTables t = static_book({two_points});
    HoverSolver solver;
    solver.prepare(t, 0);
    const double rho = 1.0;
    const DesignResult r = solver.solve(5, rho);
    const double n = r.rpm / 60;
    QVERIFY(close(solver.thrust_at(n, rho), 5));
    QVERIFY(close(r.power, n * n * n * (0.00015 + 2e-7 * n) * rho / rho_ref));
    QVERIFY(r.rpm > 4593.386622447824);
    // The figure of merit at a thrust T and power P: T^1.5 / (P sqrt(2 rho A)).
    QVERIFY(
        close(figure_of_merit(4, 50, 1.2, 0.3), 8 / (50 * std::sqrt(2 * 1.2 * M_PI * 0.09 / 4))));
    QVERIFY(close(grams_per_watt(9.80665, 100), 10));
}

// Lowest power first; a propeller without static points last with its reason; one with a
// single static RPM has none either.
void tst_hover::hover_order() {
    const std::vector<StaticPoint> thirstier{{3000, 2, 25}, {6000, 9, 200}};
    PropTables t = static_book({thirstier, {}, two_points});
    const std::vector<DesignPoint> points{{5, 0, rho_ref}};
    const DesignRanking ranking = rank_by_hover(t, points);
    QCOMPARE(ranking.order, std::vector<std::size_t>({2, 0, 1}));
    QCOMPARE(ranking.result(1, 0).reason, DesignReason::no_static_data);
    QCOMPARE(design_reason_text(ranking.result(1, 0)), std::string("no static data"));
    QVERIFY(close(ranking.scores[2], 74.17332780597805));
    DesignRankingOptions options;
    options.max_rpm = 4000;
    const DesignRanking capped = rank_by_hover(t, points, options);
    QCOMPARE(capped.result(2, 0).reason, DesignReason::above_max_rpm);
}

QTEST_GUILESS_MAIN(tst_hover)
#include "tst_hover.moc"
