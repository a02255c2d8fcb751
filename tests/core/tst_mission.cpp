// Missions: a two-phase flight on a propeller of constant coefficients, whose energies are
// known in closed form, with and without a drive; a hover phase from static points and a
// phase that cannot be flown; the reserve exactly at zero; the order; and the mission file's
// rules and errors.

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <numbers>

#include "coefficient_tables.h"
#include "core/catalogue/static_sheets.h"
#include "core/errors.h"
#include "core/performance/hover.h"
#include "core/performance/hover_drive.h"
#include "core/performance/mission.h"
#include "test_support.h"

using namespace quorrin;
using coeff::band;
using coeff::Propeller;

namespace {

constexpr double rho = 1.225;
constexpr double D = 10 * 0.0254;  // m
constexpr double CT = 0.1;
constexpr double CP = 0.05;

// Propeller 0: one band at 6000 RPM with CT 0.1 and CP 0.05 at every J from 0.2 to 0.6;
// propeller 1 the same with a thrust coefficient of 0.08, so it needs more speed and power;
// propeller 2 has no numeric diameter.
PropTables catalogue() {
    return coeff::tables(
        {Propeller{10.0, "5", band(6000, CT, 0, CP, {0.2, 0.4, 0.6}), {}},
         Propeller{10.0, "5", band(6000, 0.08, 0, CP, {0.2, 0.4, 0.6}), {}},
         Propeller{std::string("ten"), "5", band(6000, CT, 0, CP, {0.2, 0.4, 0.6}), {}}});
}

// The catalogue with static points: propeller 0 those of the hand-worked hover case
// (2 N for 20 W at 3000 RPM, 9 N for 170 W at 6000 RPM), propellers 1 and 2 none.
PropTables with_static_points() {
    PropTables t = catalogue();
    const std::vector<StaticPoint> points{{3000, 2, 20}, {6000, 9, 170}};
    t.S_START.values = {1, std::nan(""), std::nan("")};
    t.S_END.values = {2, std::nan(""), std::nan("")};
    for (const StaticPoint& point : points) {
        t.S_RPM.values.push_back(point.rpm);
        t.S_THRUST.values.push_back(point.thrust);
        t.S_POWER.values.push_back(point.power);
    }
    return t;
}

// Climb 60 s at 15 m/s with 8 N, cruise 900 s at 18 m/s with 3 N.
Mission two_phases() {
    return Mission{{{"climb", 60, 8, 15, std::nullopt}, {"cruise", 900, 3, 18, std::nullopt}}};
}

// With CT constant n = sqrt(T / (rho D^4 CT)), and P = CP rho n^3 D^5.
double shaft_power(double thrust, double ct) {
    const double n = std::sqrt(thrust / (rho * std::pow(D, 4) * ct));
    return CP * rho * n * n * n * std::pow(D, 5);
}

Supply battery_of(double capacity) {
    Battery b;
    b.cells = 4;
    return battery_supply(b, capacity, 0.8, Controller{0.95, 0.01});
}

const Motor motor{"m", 800, 0.05, 0.8, std::nullopt};

void write(const QString& path, const QByteArray& text) {
    testsupport::write_bytes(path, text);
}

}  // namespace

class tst_mission : public QObject {
    Q_OBJECT

  private slots:
    void shaft_energy_in_closed_form();
    void battery_energy_with_sag();
    void hover_and_none_phases();
    void hover_with_a_drive();
    void energy_by_the_drives_endurance();
    void reserve_exactly_at_zero();
    void rotors_share_the_thrust();
    void file();
    void file_errors_data();
    void file_errors();

  private:
    QTemporaryDir dir_;
};

void tst_mission::shaft_energy_in_closed_form() {
    // Propeller 0: climb n = sqrt(8 / (1.225 x 0.0041623 x 0.1)) = 125.26 /s (J = 15 /
    // (125.26 x 0.254) = 0.471, 1.25 times the band's speed), P = 0.05 x 1.225 x 125.26^3 x
    // 0.0010572 = 127.2 W, 2.120 Wh; cruise n = 76.71 /s, where 18 m/s would be J 0.924,
    // beyond 0.6, so the cruise is flown at 10 m/s (J 0.513): 29.22 W, 7.306 Wh.
    const MissionQuery q{1, rho, {}, std::numeric_limits<double>::infinity(), {}, {}};
    Mission m = two_phases();
    m.phases[1].velocity = 10;  // J = 10 / (76.71 x 0.254) = 0.513, within the band
    const MissionRanking r = rank_missions(catalogue(), m, q);
    QCOMPARE(r.candidates(), std::size_t(3));
    QCOMPARE(r.order()[0], 0u);
    QCOMPARE(r.order()[1], 1u);
    QCOMPARE(r.order()[2], 2u);
    const MissionResult& best = r.result(0);
    QVERIFY(best.feasible);
    const double climb = shaft_power(8, CT) * 60 / 3600;
    const double cruise = shaft_power(3, CT) * 900 / 3600;
    QVERIFY(testsupport::close(climb, 2.120, 1e-3));
    QVERIFY(testsupport::close(r.phase(0, 0).energy, climb, 1e-12));
    QVERIFY(testsupport::close(r.phase(0, 1).energy, cruise, 1e-12));
    QVERIFY(testsupport::close(best.energy, climb + cruise, 1e-12));
    QVERIFY(std::isnan(best.reserve));  // no battery
    QVERIFY(testsupport::close(cruise, 7.306, 1e-3));
    // A thrust coefficient of 0.08: (0.1 / 0.08)^1.5 the power in every phase.
    QVERIFY(testsupport::close(r.result(1).energy, (climb + cruise) * std::pow(1.25, 1.5), 1e-12));
    QCOMPARE(r.result(2).status, DesignStatus::none);
    QCOMPARE(r.result(2).limit_phase, 0);
}

void tst_mission::battery_energy_with_sag() {
    // Each phase's battery energy is its charge at the open-circuit voltage, U_oc I_b t,
    // with I_b the drive's battery current there: the reserve is the usable energy
    // (3000 mAh x 0.8 x 14.8 V = 35.52 Wh) less their sum.
    Mission m = two_phases();
    m.phases[1].velocity = 10;
    MissionQuery q{1, rho, {}, std::numeric_limits<double>::infinity(), {motor}, battery_of(3000)};
    const MissionRanking r = rank_missions(catalogue(), m, q);
    QCOMPARE(*usable_energy(q.supply), 3 * 0.8 * 14.8);
    double sum = 0;
    for (std::size_t k = 0; k < 2; ++k) {
        const PhaseResult p = r.phase(0, k);
        QVERIFY(p.drive.valid && p.drive.feasible);
        const Drive d = drive(motor, p.point, q.supply);
        const double energy = 14.8 * d.battery_current * m.phases[k].duration / 3600;
        QVERIFY(testsupport::close(p.energy, energy, 1e-12));
        // Above the controller's input by the battery's own loss, I_b^2 R_b.
        QVERIFY(p.power > d.battery_power);
        QVERIFY(testsupport::close(p.power - d.battery_power,
                                   d.battery_current * d.battery_current * 0.02, 1e-9));
        sum += energy;
    }
    QVERIFY(testsupport::close(r.result(0).energy, sum, 1e-12));
    QVERIFY(testsupport::close(r.result(0).reserve, 35.52 - sum, 1e-12));
    QVERIFY(testsupport::close(r.result(0).share, sum / 35.52, 1e-12));
    QVERIFY(r.result(0).feasible);
}

void tst_mission::hover_and_none_phases() {
    // A hover of 30 s with 5 N at the reference density between climb and cruise: the hover
    // answer from the static points, n^3 + 350 n^2 - 2,500,000 = 0, n = 76.556 /s
    // (4593.387 RPM), 74.17332780597805 W, so 74.173 W x 30 s = 0.6181110650498171 Wh.
    // Propellers without static points cannot hover: none, in that phase.
    Mission m = two_phases();
    m.phases[1].velocity = 10;
    m.phases.insert(m.phases.begin() + 1, MissionPhase{"hover", 30, 5, 0, rho_ref});
    const MissionQuery q{1, rho, {}, std::numeric_limits<double>::infinity(), {}, {}};
    const PropTables t = with_static_points();
    const MissionRanking r = rank_missions(t, m, q);
    const PhaseResult hover = r.phase(0, 1);
    QVERIFY(hover.hover);
    QCOMPARE(hover.point.status, DesignStatus::measured);
    QVERIFY(testsupport::close(hover.point.rpm, 4593.386622447824, 1e-12));
    QVERIFY(testsupport::close(hover.power, 74.17332780597805, 1e-12));
    QVERIFY(testsupport::close(hover.energy, 0.6181110650498171, 1e-12));
    // Exactly the hover answer of the hover ranking.
    HoverSolver solver;
    QCOMPARE(solver.prepare(t, 0), DesignReason::found);
    QCOMPARE(hover.point.power, solver.solve(5, rho_ref).power);
    // The mission's energy is its three phases', the worst status the forward phases'.
    const MissionResult& best = r.result(0);
    QVERIFY(best.feasible);
    QCOMPARE(best.limit_phase, -1);
    QVERIFY(testsupport::close(best.energy,
                               r.phase(0, 0).energy + hover.energy + r.phase(0, 2).energy, 1e-12));
    QVERIFY(testsupport::close(best.energy, 2.120 + 0.6181 + 7.306, 1e-3));
    QCOMPARE(best.status, DesignStatus::extrapolated);
    for (const std::uint32_t c : {1u, 2u}) {
        QCOMPARE(r.result(c).status, DesignStatus::none);
        QCOMPARE(r.result(c).limit_phase, c == 1 ? 1 : 0);
        QVERIFY(!r.result(c).feasible);
    }
    QCOMPARE(r.phase(1, 1).point.reason, DesignReason::no_static_data);
    QCOMPARE(r.order()[0], 0u);
    // A hover above the RPM limit is none, its speed's figures kept.
    MissionQuery limited = q;
    limited.max_rpm = 4500;
    const Mission hover_only{{m.phases[1]}};
    const MissionRanking over = rank_missions(t, hover_only, limited);
    QCOMPARE(over.result(0).limit_phase, 0);
    QCOMPARE(over.phase(0, 0).point.reason, DesignReason::above_max_rpm);
    QCOMPARE(over.phase(0, 0).point.limit, 4500.0);
    QVERIFY(testsupport::close(over.phase(0, 0).point.tip_mach, hover.point.tip_mach, 1e-12));
    // A thrust beyond what the band gives within the limits: none in that phase only.
    Mission far = two_phases();
    far.phases[1].velocity = 10;
    far.phases[1].thrust = 1000;
    const MissionRanking s = rank_missions(catalogue(), far, q);
    QCOMPARE(s.result(0).status, DesignStatus::none);
    QCOMPARE(s.result(0).limit_phase, 1);
    QCOMPARE(s.phase(0, 0).point.status, DesignStatus::extrapolated);
}

void tst_mission::hover_with_a_drive() {
    // Four rotors hover 20 s lifting 20 N: each gives the hand-worked 5 N. Each motor runs
    // the drive at the hover answer on a quarter of the battery (four times its
    // resistance); the battery's current is four times one drive's, and the phase takes
    // U_oc x 4 I_b x t.
    Mission m{{{"hover", 20, 20, 0, rho_ref}}};
    MissionQuery q{4, rho, {}, std::numeric_limits<double>::infinity(), {motor}, battery_of(3000)};
    const PropTables t = with_static_points();
    const MissionRanking r = rank_missions(t, m, q);
    HoverSolver solver;
    solver.prepare(t, 0);
    const DesignResult point = solver.solve(5, rho_ref);
    const Drive one = drive(motor, point, shared_supply(q.supply, 4));
    QVERIFY(one.valid && one.feasible);
    const PhaseResult hover = r.phase(0, 0);
    QCOMPARE(hover.drive.battery_current, one.battery_current);
    QVERIFY(testsupport::close(hover.power, 14.8 * 4 * one.battery_current, 1e-12));
    QVERIFY(testsupport::close(hover.energy, 14.8 * 4 * one.battery_current * 20 / 3600, 1e-12));
    QVERIFY(testsupport::close(r.result(0).reserve, 35.52 - hover.energy, 1e-12));
    // The hover ranking's drive of the four rotors on that battery draws the same current.
    const HoverDrive ranked = hover_drive(solver, point, 5, rho_ref, motor, q.supply, 4);
    QVERIFY(ranked.drive.feasible);
    QVERIFY(testsupport::close(hover.power, 14.8 * ranked.drive.battery_current, 1e-12));
    QCOMPARE(hover.drive.current, ranked.drive.current);
    // Sanity: the drive converts less than 90 % of the battery's power into shaft power, at
    // an RPM within the static points' 3000 to 6000.
    QVERIFY(4 * point.power / hover.power < 0.9);
    QVERIFY(point.rpm > 3000 && point.rpm < 6000);
}

void tst_mission::reserve_exactly_at_zero() {
    Mission m = two_phases();
    m.phases[1].velocity = 10;
    MissionQuery q{1, rho, {}, std::numeric_limits<double>::infinity(), {motor}, battery_of(3000)};
    const double energy = rank_missions(catalogue(), m, q).result(0).energy;
    // The capacity whose usable energy is exactly the mission's (the nearest double of the
    // closed form, moved by ulps until the product rounds to it).
    double capacity = energy / (0.8 * 14.8) * 1000;
    for (int step = 0; step < 64 && *usable_energy(battery_of(capacity)) != energy; ++step) {
        capacity =
            std::nextafter(capacity, *usable_energy(battery_of(capacity)) < energy ? 1e9 : 0.0);
    }
    QCOMPARE(*usable_energy(battery_of(capacity)), energy);
    q.supply = battery_of(capacity);
    const MissionRanking at = rank_missions(catalogue(), m, q);
    QCOMPARE(at.result(0).energy, energy);
    QCOMPARE(at.result(0).reserve, 0.0);
    QVERIFY(at.result(0).feasible);
    QCOMPARE(at.result(0).limit_phase, -1);
    // A little less capacity: a reserve below zero, infeasible though every phase flies,
    // and ranked after the feasible ones.
    q.supply = battery_of(std::nextafter(capacity, 0.0));
    const MissionRanking short_of = rank_missions(catalogue(), m, q);
    QVERIFY(short_of.result(0).reserve < 0);
    QVERIFY(!short_of.result(0).feasible);
    QCOMPARE(short_of.result(0).limit_phase, -1);
}

void tst_mission::energy_by_the_drives_endurance() {
    // A one-phase mission flown for exactly the drive's endurance uses the whole usable
    // energy: its charge, capacity x usable, at the open-circuit voltage. Counted at the
    // controller's input instead, it would leave the battery's own loss as a reserve that
    // is not there.
    Mission m{{{"cruise", 1, 3, 10, std::nullopt}}};
    MissionQuery q{1, rho, {}, std::numeric_limits<double>::infinity(), {motor}, battery_of(3000)};
    const PhaseResult first = rank_missions(catalogue(), m, q).phase(0, 0);
    QVERIFY(first.drive.feasible);
    const double endurance = first.drive.endurance * 60;  // s
    QVERIFY(testsupport::close(endurance, 3 * 0.8 / first.drive.battery_current * 3600, 1e-12));
    m.phases[0].duration = endurance;
    const MissionRanking r = rank_missions(catalogue(), m, q);
    QVERIFY(testsupport::close(r.result(0).energy, 35.52, 1e-12));
    QVERIFY(std::abs(r.result(0).reserve) < 1e-9);
    QVERIFY(r.result(0).energy > first.drive.battery_power * endurance / 3600);
}

void tst_mission::rotors_share_the_thrust() {
    // Four rotors: each gives a quarter of the aircraft's thrust, the aircraft takes four
    // times one rotor's power.
    Mission m = two_phases();
    m.phases[1].velocity = 10;
    Mission aircraft = m;
    for (MissionPhase& p : aircraft.phases) {
        p.thrust *= 4;
    }
    const MissionQuery one{1, rho, {}, std::numeric_limits<double>::infinity(), {}, {}};
    MissionQuery four = one;
    four.rotors = 4;
    const double single = rank_missions(catalogue(), m, one).result(0).energy;
    const MissionRanking r = rank_missions(catalogue(), aircraft, four);
    QVERIFY(testsupport::close(r.result(0).energy, 4 * single, 1e-12));
    QCOMPARE(r.condition(0).thrust, 8.0);
}

void tst_mission::file() {
    // Columns by name in any order, matched as a motor list's (any case, blanks around
    // them, a byte order mark before the header), extra ones ignored, blanks around values;
    // density or altitude (with a temperature) per row, or neither for the common density.
    const QString path = dir_.filePath("flight.csv");
    write(path,
          "\xEF\xBB\xBF"
          "note, Velocity ,PHASE,duration,Thrust,altitude,temperature\n"
          "x,14,climb,60,8,100,\n"
          "y, 18 ,cruise,900,3,200,30\n"
          "z,0,hover,20,2.2,,\n");
    const Mission m = read_mission(path.toStdString());
    QCOMPARE(m.phases.size(), std::size_t(3));
    QCOMPARE(m.phases[0].name, std::string("climb"));
    QCOMPARE(m.phases[1].velocity, 18.0);
    QVERIFY(m.phases[0].density.has_value());
    QVERIFY(*m.phases[1].density < *m.phases[0].density);  // warmer and higher
    QVERIFY(!m.phases[2].density.has_value());
    QCOMPARE(m.duration(), 980.0);
}

void tst_mission::file_errors_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const QByteArray header = "phase,duration,thrust,velocity,density\n";
    QTest::newRow("empty") << QByteArray() << "flight.csv: the mission is empty";
    QTest::newRow("no thrust column") << QByteArray("phase,duration,velocity\nclimb,60,14\n")
                                      << "flight.csv:1: the header has no column \"thrust\"";
    QTest::newRow("a column twice")
        << QByteArray("phase,duration,thrust,velocity, Thrust \n")
        << "flight.csv:1: columns 3 (\"thrust\") and 5 (\" Thrust \") both name the column "
           "\"thrust\"; keep one";
    QTest::newRow("a column twice in other cases")
        << QByteArray("phase,duration,thrust,velocity,DENSITY,density\n")
        << "flight.csv:1: columns 5 (\"DENSITY\") and 6 (\"density\") both name the column "
           "\"density\"";
    QTest::newRow("density and altitude")
        << QByteArray("phase,duration,thrust,velocity,density,altitude\n")
        << "flight.csv:1: the header names both density and altitude";
    QTest::newRow("no phases") << header << "flight.csv: the mission holds no phase";
    QTest::newRow("text duration") << header + "climb,a minute,8,14,\n"
                                   << "flight.csv:2: duration \"a minute\" is not a number";
    QTest::newRow("zero duration") << header + "climb,0,8,14,\n"
                                   << "flight.csv:2: duration \"0\" is not a positive number";
    QTest::newRow("negative thrust") << header + "climb,60,-8,14,\n"
                                     << "flight.csv:2: thrust \"-8\" is not a positive number";
    QTest::newRow("negative velocity") << header + "climb,60,8,-1,\n"
                                       << "flight.csv:2: velocity \"-1\" is below 0 m/s";
    QTest::newRow("short row") << header + "climb,60,8\n"
                               << "flight.csv:2: the row has no velocity field";
    QTest::newRow("no name") << header + ",60,8,14,\n"
                             << "flight.csv:2: the phase has no name";
    // The numbers --motor takes, and no others.
    QTest::newRow("exponent") << header + "climb,6e1,8,14,\n"
                              << "flight.csv:2: duration \"6e1\" is not a number";
    QTest::newRow("inf") << header + "climb,60,inf,14,\n"
                         << "flight.csv:2: thrust \"inf\" is not a number";
    QTest::newRow("plus sign") << header + "climb,60,8,+14,\n"
                               << "flight.csv:2: velocity \"+14\" is not a number";
    QTest::newRow("comma for a point") << header + "climb,60,\"8,5\",14,\n"
                                       << "flight.csv:2: thrust \"8,5\" is not a number";
    QTest::newRow("beyond 1e15") << header + "climb,1" + QByteArray(16, '0') + ",8,14,\n"
                                 << "flight.csv:2: duration \"10000000000000000\" is beyond "
                                    "the largest accepted magnitude, 1e15";
    QTest::newRow("text density") << header + "climb,60,8,14,thin\n"
                                  << "flight.csv:2: density \"thin\" is not a number";
    QTest::newRow("escape in a name") << header + "\x1b[2Jclimb,60,8,14,\n"
                                      << "flight.csv:2: the phase name \"\x1b[2Jclimb\" holds "
                                         "the character U+001B";
    QTest::newRow("the third row") << header + "climb,60,8,14,\ncruise,900,3,18,\nloiter,x,2,13,\n"
                                   << "flight.csv:4: duration \"x\" is not a number";
    QTest::newRow("altitude out of range")
        << QByteArray("phase,duration,thrust,velocity,altitude\nclimb,60,8,14,99999\n")
        << "flight.csv:2: ";
}

void tst_mission::file_errors() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    const QString path = dir_.filePath("flight.csv");
    write(path, text);
    try {
        (void)read_mission(path.toStdString());
        QFAIL("no error");
    } catch (const CatalogueError& error) {
        const QString what = QString::fromUtf8(error.what());
        QVERIFY2(what.contains(message), qPrintable(what));
    }
}

QTEST_GUILESS_MAIN(tst_mission)
#include "tst_mission.moc"
