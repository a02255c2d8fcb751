// The one ranking pipeline on crafted catalogues: answer() gives the rows of the rankings it
// runs (closest, design, drive) with the filter's count, the column table's keys for each
// mode, the cells of a row, and the rule choosing the plot's candidates.

#include <QtTest>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "coefficient_tables.h"
#include "core/performance/design_ranking.h"
#include "core/performance/drive_ranking.h"
#include "core/ranking.h"
#include "core/selection/answer.h"
#include "core/selection/answer_table.h"

using namespace quorrin;
using namespace quorrin::selection;
using coeff::band;
using coeff::Propeller;

namespace {

// The advance ratios of each band. The design condition at 7200 RPM has J = 60 / 120 = 0.5, which
// falls between the measured 0.4 and 0.6.
const std::vector<double> Js{0.2, 0.4, 0.6, 0.8};
// The density of the design points. The crafted tables are converted to horsepower with rho_ref
// instead, so the two need not be equal.
constexpr double rho = 1.2;
const double D10 = 10 * metres_per_inch;
// At the band speeds, 6000 RPM (n = 100) gives J = 0.6 and 9000 RPM (n = 150) gives J = 0.4, both
// inside the measured 0.2 to 0.8.
const double V = 60 * D10;  // J = 60 / n for the 10-inch propellers

// Two bands (6000 and 9000 RPM) with CT = 0.12 - 0.1 J and the CPs given.
Propeller two_bands(double diameter, const std::string& pitch, double cp_slow, double cp_fast) {
    // The + is the one in coeff for vectors of points, found through the argument type without a
    // using declaration. It puts the slow band's four points before the fast band's four. Both
    // bands share one CT line, so only the CPs and the diameter tell these propellers' performance
    // apart.
    return {diameter,
            pitch,
            band(6000, 0.12, 0.1, cp_slow, Js) + band(9000, 0.12, 0.1, cp_fast, Js),
            {}};
}

// The thrust at n = 120/s (7200 RPM) of the 10-inch propellers at V.
double thrust() {
    // T = CT rho n^2 D^4 with CT = 0.12 - 0.1 J and J = V / (n D), multiplied out. With V / D10 =
    // 60 the bracket is 0.12 x 14400 - 0.1 x 60 x 120 = 1728 - 720 = 1008, the same as 0.07 x
    // 14400, and the thrust is about 5.03 N.
    const double n = 120;
    const double D4 = D10 * D10 * D10 * D10;
    return rho * D4 * (0.12 * n * n - 0.1 * (V / D10) * n);
}

// Eight propellers: 0-2 and 4-7 have an operating point, 3 has no points at all (none in
// either order); 6 ties with 1.
Catalogue crafted() {
    // With no points its block is written with the end one below the start: 8 + 8 + 4 rows come
    // before it, so STARTNUM is 21 and ENDNUM is 20.
    const Propeller empty{10.0, "9", {}, {}};
    // The tests refer to propellers by their place in this list (1 and 6 for the pitch 7 pair, 3
    // for the empty one, 4 for the 12-inch one), so adding or moving an entry changes their
    // expected counts and indices.
    return catalogue_of(
        coeff::tables({two_bands(10, "6", 0.05, 0.06), two_bands(10, "7", 0.04, 0.05),
                       Propeller{10.0, "8", band(9000, 0.12, 0.1, 0.045, Js), {}}, empty,
                       two_bands(12, "6", 0.05, 0.06), two_bands(11, "5", 0.045, 0.055),
                       two_bands(10, "7b", 0.04, 0.05), two_bands(9, "4", 0.05, 0.05)}),
        "crafted.xlsx");
}

// The tests compare motors by index, A being 0 and B being 1, and the one-motor case keeps only
// the first.
std::vector<Motor> motors() {
    Motor a{"A", 1000, 0.1, 0.5, {}};
    Motor b{"B", 600, 0.2, 0.3, 5.0};
    return {a, b};
}

// The default is the single design point that the 10-inch propellers meet at 7200 RPM. Everything
// else in the query keeps its default, so each test sets only what it is about.
Query query_of(Order order, std::vector<DesignPoint> points = {{thrust(), V, rho}}) {
    Query q;
    q.points = std::move(points);
    q.order = order;
    return q;
}

// Keeps the order of the rows. When motors are given the rows are pairs, so a propeller appears
// once for each motor.
std::vector<std::size_t> propellers_of(const Answer& a) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < a.size(); ++i) {
        out.push_back(a.row(i).propeller);
    }
    return out;
}

// Joins, in column order, the columns whose output bits include the one asked for. The table
// output is compared by heading and the others by key, which is why the same column reads J in one
// expected list and advance_ratio in another.
std::string keys(const AnswerTable& table, unsigned output) {
    std::string text;
    for (const Column& c : table.columns()) {
        if ((c.outputs & output) != 0) {
            text += (text.empty() ? "" : ",") + (output == in_table ? c.heading : c.key);
        }
    }
    return text;
}

}  // namespace

// Most of these tests call the ranking functions directly on the crafted catalogue and require
// answer() to give the same order, counts and figures; the others compare it with fixed lists or
// with a second answer. Each test builds its own catalogue and query, so they do not depend on the
// order they run in.
class tst_answer : public QObject {
    Q_OBJECT

  private slots:
    void closest_rows_are_the_closest_ranking();
    void design_rows_are_the_design_ranking();
    void drive_rows_are_the_drive_ranking();
    void first_rows_alone_data();
    void first_rows_alone();
    void columns_data();
    void columns();
    void design_cells();
    void candidates_data();
    void candidates();
};

void tst_answer::closest_rows_are_the_closest_ranking() {
    const Catalogue catalogue = crafted();
    // The second point, at half the thrust, makes the score a mean over two points and lets the
    // per-point results and reasons be checked at index 1.
    Query q = query_of(Order::closest, {{thrust(), V, rho}, {thrust() / 2, V, rho}});
    q.score = Score::mean;
    q.window = {20, 5};
    // Built from the query's own fields, so the reference ranking and the answer cannot be given
    // different windows or speed limits.
    const Ranking ranking =
        rank_propellers(catalogue.tables, q.points, q.window, Score::mean, q.max_rpm);
    const Answer a = answer(catalogue, q);
    QCOMPARE(propellers_of(a), ranking.order);
    QCOMPARE(a.counts().left_out, std::size_t(0));
    QCOMPARE(a.counts().propellers, std::size_t(8));
    std::size_t within = 0;
    for (const std::size_t p : ranking.order) {
        // The reference count is made propeller by propeller, because the answer reports within as
        // one total.
        within += ranking.within(p) ? 1 : 0;
        QCOMPARE(a.closest(p, 1).closest.efficiency_text,
                 ranking.result(p, 1).closest.efficiency_text);
    }
    QCOMPARE(a.counts().within, within);
    // The propeller without points: a reason for each point.
    QVERIFY(!a.usable(3));
    // Reasons number the points from one and join them with a semicolon, so both prefixes must be
    // present in a single text.
    QVERIFY2(a.reason(3).starts_with("point 1: "), a.reason(3).c_str());
    QVERIFY(a.reason(3).find("; point 2: ") != std::string::npos);

    // A filter leaves propellers out of the same order and counts them.
    q.filter.name = "X 7";
    // The name filter matches the 10 X 7 and the 10 X 7b, propellers 1 and 6, which leaves out 8 -
    // 2 = 6.
    const Answer filtered = answer(catalogue, q);
    QCOMPARE(filtered.counts().left_out, std::size_t(6));
    std::vector<std::size_t> kept;
    // The expected rows are picked from the unfiltered ranking, not sorted afresh, so this also
    // shows that filtering leaves the relative order of the kept propellers alone.
    for (const std::size_t p : ranking.order) {
        if (p == 1 || p == 6) {
            kept.push_back(p);
        }
    }
    QCOMPARE(propellers_of(filtered), kept);
}

void tst_answer::design_rows_are_the_design_ranking() {
    const Catalogue catalogue = crafted();
    Query q = query_of(Order::design);
    // No lower bound and an upper one of 11 inches. The bound itself is included: the 11-inch
    // propeller stays and only the 12-inch one goes, hence the count of 1 below.
    q.filter.diameter = InchRange{std::nullopt, 11.0};
    DesignRankingOptions options;
    // The direct ranking takes the set of kept propellers, not the filter, so the set is worked
    // out first from the same filter that the query carries.
    options.kept = kept_propellers(catalogue.tables, catalogue.names, q.filter);
    const DesignRanking ranking = rank_by_design(catalogue.tables, q.points, options);
    const Answer a = answer(catalogue, q);
    QCOMPARE(propellers_of(a), ranking.order);
    QCOMPARE(a.counts().left_out, ranking.left_out);
    QCOMPARE(a.counts().left_out, std::size_t(1));  // 12 X 6
    std::size_t measured = 0;
    std::size_t extrapolated = 0;
    for (const std::size_t p : ranking.order) {
        measured += ranking.status(p) == DesignStatus::measured ? 1 : 0;
        extrapolated += ranking.status(p) == DesignStatus::extrapolated ? 1 : 0;
    }
    QCOMPARE(a.counts().measured, measured);
    QCOMPARE(a.counts().extrapolated, extrapolated);
    // Without both kinds in the catalogue the two counts above could agree at zero and prove
    // nothing.
    QVERIFY(measured > 0 && extrapolated > 0);
}

void tst_answer::drive_rows_are_the_drive_ranking() {
    const Catalogue catalogue = crafted();
    // The closest order asked for: with motors the design order is used.
    Query q = query_of(Order::closest);
    q.drive.motors = motors();
    q.drive.supply.voltage = 11.1;
    q.drive.supply.capacity_mah = 2200;
    const DesignRanking design = rank_by_design(catalogue.tables, q.points);
    // Drives are ranked on top of a design ranking, so that one has to be made first, from the
    // same points.
    const DriveRanking drives =
        rank_drives(catalogue.tables, design, q.drive.motors, q.drive.supply);
    const Answer a = answer(catalogue, q);
    QCOMPARE(a.order(), Order::design);
    QCOMPARE(a.size(), drives.order.size());
    // 8 propellers x 2 motors. The pairs of propeller 3, which has no operating point, are rows as
    // well.
    QCOMPARE(a.size(), std::size_t(16));
    QCOMPARE(a.counts().feasible, drives.feasible);
    for (std::size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(a.row(i).propeller, std::size_t(drives.order[i].propeller));
        QCOMPARE(a.row(i).motor, std::size_t(drives.order[i].motor));
        // The row's figures are the model's for that pair.
        const Drive expected = drive(q.drive.motors[a.row(i).motor],
                                     design.result(a.row(i).propeller, 0), q.drive.supply);
        const Drive d = a.drive(i);
        // Validity must agree for every pair, but the figures are compared only where the drive is
        // valid.
        QCOMPARE(d.valid, expected.valid);
        if (d.valid) {
            QCOMPARE(d.current, expected.current);
            QCOMPARE(d.endurance, expected.endurance);
            QCOMPARE(d.feasible, expected.feasible);
        }
    }
}

// The limits run from nothing ordered, through places inside a group of ties, to more than there
// are rows; 200 is expected to be cut to 40. The row without a battery covers ordering when there
// is no supply to judge feasibility by.
void tst_answer::first_rows_alone_data() {
    QTest::addColumn<int>("ordered");
    QTest::addColumn<bool>("battery");
    // 8 propellers x 5 motors: 40 pairs, the last 5 without an operating point.
    QTest::newRow("none") << 0 << true;
    QTest::newRow("the best") << 1 << true;
    QTest::newRow("into the ties") << 7 << true;
    QTest::newRow("past the feasible") << 23 << true;
    QTest::newRow("all but one") << 39 << true;
    QTest::newRow("all") << 40 << true;
    QTest::newRow("more than all") << 200 << true;
    QTest::newRow("no source, into the ties") << 9 << false;
}

// A query that orders only its first rows gives exactly those of the whole order, counts
// every row, and keeps every figure of them.
void tst_answer::first_rows_alone() {
    QFETCH(int, ordered);
    QFETCH(bool, battery);
    const Catalogue catalogue = crafted();
    Query q = query_of(Order::design);
    // Two motors twice, so that pairs tie on everything but their place in the list.
    q.drive.motors = motors();
    // The list becomes A, B, A, B, C, so motors 0 and 2 are equal, as are 1 and 3. Their pairs
    // with one propeller differ only by index, which a partial ordering must settle in the same
    // way as the full one.
    q.drive.motors.push_back(motors()[0]);
    q.drive.motors.push_back(motors()[1]);
    q.drive.motors.push_back(Motor{"C", 1500, 0.05, 0.8, 12.0});
    q.drive.motor_list = true;
    if (battery) {
        q.drive.supply.voltage = 14.8;
        q.drive.supply.resistance = 0.02;
        q.drive.supply.max_current = 10.0;
    }
    const Answer whole = answer(catalogue, q);
    // Set only after the whole answer has been made, so that one keeps the query's default and
    // serves as the reference.
    q.ordered = static_cast<std::size_t>(ordered);
    q.shown = q.ordered;
    q.plot = true;
    const Answer first = answer(catalogue, q);
    QCOMPARE(whole.size(), std::size_t(40));
    // size() still counts all 40 pairs, while ordered() and the table's rows stop at the limit:
    // with 7 asked for they are 40, 7 and 7.
    QCOMPARE(first.size(), whole.size());
    QCOMPARE(first.ordered(), std::min<std::size_t>(q.ordered, 40));
    QCOMPARE(AnswerTable(first).rows(), first.ordered());
    // Feasible pairs are counted over every row, so limiting the order must not lower the count.
    QCOMPARE(first.counts().feasible, whole.counts().feasible);
    if (battery) {
        // 7 propellers with an operating point x 5 motors make 35 pairs. A count strictly between
        // 0 and 35 means that feasible and infeasible pairs both occur among them, so the order
        // has that boundary to cross.
        QVERIFY2(whole.counts().feasible > 0 && whole.counts().feasible < 35,
                 qPrintable(QString::number(whole.counts().feasible)));
    }
    // Stops at ordered(), as rows after it are not promised to be in their final places.
    for (std::size_t i = 0; i < first.ordered(); ++i) {
        QCOMPARE(first.row(i).propeller, whole.row(i).propeller);
        QCOMPARE(first.row(i).motor, whole.row(i).motor);
        QCOMPARE(first.drive(i).system_efficiency, whole.drive(i).system_efficiency);
        const double t = whole.max_thrust(i);
        // NaN never equals itself, so a pair without a maximum thrust has to be matched by testing
        // both sides for NaN.
        QVERIFY(std::isnan(t) ? std::isnan(first.max_thrust(i)) : first.max_thrust(i) == t);
    }
    // The plot's candidates are chosen among the first rows as they are in the whole order.
    Query all_shown = q;
    // Only the ordering limit is lifted. shown stays as it was, so both answers choose from the
    // same number of rows.
    all_shown.ordered = std::numeric_limits<std::size_t>::max();
    QCOMPARE(candidate_propellers(first), candidate_propellers(answer(catalogue, all_shown)));
}

// Modes are 0 for the closest order, 1 for the design order, 2 for one motor without a supply and
// 3 for a motor list with a battery. The expected strings fix the order of the columns as well as
// their names.
void tst_answer::columns_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("table");
    const QString closest_point = "efficiency,rpm,torque,velocity,thrust,distance,within";
    // In the closest order the reason is a JSON column only, whereas the design order has it in
    // the CSV too. The table for people shows neither source, reason nor warnings in any mode.
    QTest::newRow("closest") << 0 << 1 << "rank,name," + closest_point + ",source,warnings"
                             << "rank,name," + closest_point + ",reason,source,warnings"
                             << "rank,name," + closest_point;
    QTest::newRow("closest, two points")
        << 0 << 2
        << "rank,name,efficiency_1,rpm_1,torque_1,velocity_1,thrust_1,distance_1,within_1,"
           "efficiency_2,rpm_2,torque_2,velocity_2,thrust_2,distance_2,within_2,source,warnings"
        << "rank,name,efficiency_1,rpm_1,torque_1,velocity_1,thrust_1,distance_1,within_1,"
           "efficiency_2,rpm_2,torque_2,velocity_2,thrust_2,distance_2,within_2,reason,source,"
           "warnings"
        << "rank,name,efficiency_1,rpm_1,torque_1,velocity_1,thrust_1,distance_1,within_1,"
           "efficiency_2,rpm_2,torque_2,velocity_2,thrust_2,distance_2,within_2";
    QTest::newRow("design") << 1 << 1
                            << "rank,name,status,efficiency,rpm,power,torque,advance_ratio,beyond,"
                               "tip_mach,source,reason,warnings"
                            << "rank,name,status,efficiency,rpm,power,torque,advance_ratio,beyond,"
                               "tip_mach,source,reason,warnings"
                            << "rank,name,status,efficiency,rpm,power,torque,J,beyond,Mach";
    // With more than one point the per-point columns repeat as a group, each name ending in the
    // point's number, while status stays single. Headings get the number too, so J becomes J_1.
    QTest::newRow("design, two points")
        << 1 << 2
        << "rank,name,status,efficiency_1,rpm_1,power_1,torque_1,advance_ratio_1,beyond_1,tip_mach_"
           "1,efficiency_2,"
           "rpm_2,power_2,torque_2,advance_ratio_2,beyond_2,tip_mach_2,source,reason,warnings"
        << "rank,name,status,efficiency_1,rpm_1,power_1,torque_1,advance_ratio_1,beyond_1,tip_mach_"
           "1,efficiency_2,"
           "rpm_2,power_2,torque_2,advance_ratio_2,beyond_2,tip_mach_2,source,reason,warnings"
        << "rank,name,status,efficiency_1,rpm_1,power_1,torque_1,J_1,beyond_1,Mach_1,efficiency_2,"
           "rpm_2,"
           "power_2,torque_2,J_2,beyond_2,Mach_2";
    const QString drive = "current,voltage,input_power,motor_efficiency,system_efficiency";
    QTest::newRow("one motor, no supply")
        << 2 << 1
        << "rank,name,status,efficiency,rpm,power,torque,advance_ratio,beyond,tip_mach," + drive +
               ",source,reason,warnings"
        << "rank,name,status,efficiency,rpm,power,torque,advance_ratio,beyond,tip_mach," + drive +
               ",source,reason,warnings"
        << "rank,name,status,efficiency,rpm,power,torque,J,beyond,Mach," + drive;
    // With a source the battery's figures sit before the system efficiency, now over the
    // battery's power.
    const QString supplied =
        "current,voltage,input_power,motor_efficiency,battery_current,battery_voltage,"
        "battery_power,system_efficiency,throttle,feasible,limit,max_thrust,thrust_margin,"
        "endurance";
    QTest::newRow("motor list, voltage and capacity")
        << 3 << 1
        << "rank,name,motor,status,efficiency,rpm,power,torque,advance_ratio,beyond,tip_mach," +
               supplied + ",source,reason,warnings"
        << "rank,name,motor,status,efficiency,rpm,power,torque,advance_ratio,beyond,tip_mach," +
               supplied + ",source,reason,warnings"
        << "rank,name,motor,status,efficiency,rpm,power,torque,J,beyond,Mach," + supplied;
}

void tst_answer::columns() {
    QFETCH(int, mode);
    QFETCH(int, points);
    QFETCH(QString, csv);
    QFETCH(QString, json);
    QFETCH(QString, table);
    const Catalogue catalogue = crafted();
    std::vector<DesignPoint> at{{thrust(), V, rho}};
    if (points == 2) {
        at.push_back({thrust() / 2, V, rho});
    }
    // Modes 1 to 3 all use the design order, and modes 2 and 3 add motors to it.
    Query q = query_of(mode == 0 ? Order::closest : Order::design, at);
    if (mode >= 2) {
        q.drive.motors = motors();
        if (mode == 2) {
            // Keeps motor A alone and leaves motor_list unset, the case whose expected columns
            // have no motor column.
            q.drive.motors.resize(1);
        } else {
            q.drive.motor_list = true;
            q.drive.supply.voltage = 11.1;
            q.drive.supply.capacity_mah = 2200;
        }
    }
    const Answer a = answer(catalogue, q);
    const AnswerTable t(a);
    QCOMPARE(QString::fromStdString(keys(t, in_csv)), csv);
    QCOMPARE(QString::fromStdString(keys(t, in_json)), json);
    QCOMPARE(QString::fromStdString(keys(t, in_table)), table);
    // Every row has one cell per column.
    std::vector<TableCell> cells;
    // The same vector is passed for every row, so the size check also fails if cells() adds to
    // what the previous row left instead of replacing it.
    for (std::size_t i = 0; i < t.rows(); ++i) {
        t.cells(i, cells);
        QCOMPARE(cells.size(), t.columns().size());
    }
}

void tst_answer::design_cells() {
    Catalogue catalogue = crafted();
    // Two warnings on propeller 1 alone, set before the query is answered, so the warnings cell
    // must follow the propeller and not the row number.
    catalogue.warnings[1] = {"doubtful-size", "runs-disagree"};
    const Answer a = answer(catalogue, query_of(Order::design));
    const AnswerTable t(a);
    std::vector<TableCell> cells;
    // Finds a column's place by its key, so the checks on cells do not depend on the column order
    // that columns() pins down.
    const auto column = [&](const std::string& key) {
        for (std::size_t c = 0; c < t.columns().size(); ++c) {
            if (t.columns()[c].key == key) {
                return c;
            }
        }
        return t.columns().size();
    };
    for (std::size_t i = 0; i < t.rows(); ++i) {
        t.cells(i, cells);
        const std::size_t p = a.row(i).propeller;
        const DesignResult& r = a.design(p, 0);
        // Ranks start at one: row 0 holds 1.
        QCOMPARE(cells[column("rank")].number, double(i + 1));
        QCOMPARE(cells[column("name")].text, catalogue.names[p]);
        QCOMPARE(cells[column("efficiency")].empty, r.status == DesignStatus::none);
        if (r.status != DesignStatus::none) {
            // The result holds a fraction and the cell a percentage, so 0.62 is shown as 62. The
            // speed is passed on unchanged.
            QCOMPARE(cells[column("efficiency")].number, r.efficiency * 100);
            QCOMPARE(cells[column("rpm")].number, r.rpm);
            QCOMPARE(cells[column("reason")].text, std::string());
        } else {
            QCOMPARE(cells[column("status")].text, std::string("none"));
            // A row without an operating point has to say why, and a row with one has an empty
            // text there.
            QVERIFY(!cells[column("reason")].text.empty());
        }
        // No SOURCE sheet: the source is empty (JSON null).
        QVERIFY(cells[column("source")].empty);
        QCOMPARE(*cells[column("warnings")].list, catalogue.warnings[p]);
    }
}

void tst_answer::candidates_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("shown");
    QTest::addColumn<std::vector<std::size_t>>("expected");  // as indices into the rows
    // Design order: the first six rows with a point; the propeller without points (last)
    // never.
    QTest::newRow("design, every row") << 1 << 100 << std::vector<std::size_t>{0, 1, 2, 3, 4, 5};
    QTest::newRow("design, three rows shown") << 1 << 3 << std::vector<std::size_t>{0, 1, 2};
    QTest::newRow("closest, every row") << 0 << 100 << std::vector<std::size_t>{0, 1, 2, 3, 4, 5};
    QTest::newRow("closest, one row") << 0 << 1 << std::vector<std::size_t>{0};
    // Pairs: each propeller once, in the order of its first row.
    QTest::newRow("two motors, every row") << 2 << 100 << std::vector<std::size_t>{};
    // With two motors a propeller fills two rows, so four rows hold between two and four different
    // propellers. The expected list stays empty here, because the test works it out from the
    // answer's rows.
    QTest::newRow("two motors, four rows") << 2 << 4 << std::vector<std::size_t>{};
}

void tst_answer::candidates() {
    QFETCH(int, mode);
    QFETCH(int, shown);
    QFETCH(std::vector<std::size_t>, expected);
    const Catalogue catalogue = crafted();
    Query q = query_of(mode == 0 ? Order::closest : Order::design);
    q.window = {50, 50};
    if (mode == 2) {
        q.drive.motors = motors();
    }
    q.shown = static_cast<std::size_t>(shown);
    q.plot = true;
    const Answer a = answer(catalogue, q);

    std::vector<std::size_t> wanted;
    if (mode == 2) {
        // The distinct propellers with a point among the rows shown, at most six.
        for (std::size_t i = 0; i < std::min<std::size_t>(a.size(), q.shown); ++i) {
            const std::size_t p = a.row(i).propeller;
            // A propeller is taken at its first row only; its later pairs are skipped, which keeps
            // the candidates distinct and in rank order.
            if (a.design(p, 0).status != DesignStatus::none && wanted.size() < 6 &&
                std::find(wanted.begin(), wanted.end(), p) == wanted.end()) {
                wanted.push_back(p);
            }
        }
    } else {
        for (const std::size_t i : expected) {
            // The data gives row indices, which become propeller numbers here, so the expectations
            // hold whatever order the ranking produces.
            wanted.push_back(a.row(i).propeller);
        }
    }
    std::vector<std::size_t> drawn;
    for (const Candidate& c : a.candidates()) {
        drawn.push_back(c.propeller);
        // Each candidate holds what its plot draws.
        if (mode == 0) {
            QCOMPARE(c.closest.efficiency_text, a.closest(c.propeller, 0).closest.efficiency_text);
            // The closest order draws measured points, so the velocities and thrusts must exist
            // and pair up one to one.
            QVERIFY(!c.velocity.empty());
            QCOMPARE(c.velocity.size(), c.thrust.size());
        } else {
            QCOMPARE(c.design.rpm, a.design(c.propeller, 0).rpm);
            // The design order draws a curve for each candidate, which has to be filled in already
            // when the answer is returned.
            QVERIFY(!c.curve.velocity.empty());
        }
    }
    // Compared as sequences, so a right set of propellers in the wrong order fails too.
    QCOMPARE(drawn, wanted);
    QCOMPARE(candidate_propellers(a), wanted);
    QVERIFY(drawn.size() <= most_candidates);
    for (const std::size_t p : drawn) {
        QVERIFY(p != 3);  // never the propeller without a point
    }

    // Without a plot asked for, nothing is prepared.
    q.plot = false;
    QVERIFY(answer(catalogue, q).candidates().empty());
}

QTEST_MAIN(tst_answer)
#include "tst_answer.moc"
