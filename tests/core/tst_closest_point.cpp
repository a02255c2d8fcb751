// The closest operating point over small in-memory catalogues: block selection, the SI
// conversion and density scaling bit for bit, the choice of row and the output texts, and
// which failures are value errors.
//
// Expected numbers were worked out apart from this code: with python3 (whose floats are
// IEEE doubles) evaluating the formulas in the same order and grouping, with 0/0 as nan
// and x/0 as a signed infinity, and where stated by hand.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <vector>

#include <QtTest>

#include "core/closest_point.h"
#include "core/design_number.h"
#include "core/errors.h"
#include "core/units.h"
#include "gui/state/operating_state.h"

using namespace quorrin;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

bool same_double(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    return std::memcmp(&a, &b, sizeof a) == 0;
}

NumberArray numbers(std::initializer_list<double> values) {
    NumberArray array;
    array.values = values;
    for (const double v : array.values) {
        array.whole = array.whole && std::isfinite(v) && v == std::trunc(v);
    }
    return array;
}

PropTables catalogue(std::initializer_list<double> startnum, std::initializer_list<double> endnum,
                     std::initializer_list<double> v, std::initializer_list<double> rpm,
                     std::initializer_list<double> hp, std::initializer_list<double> eff) {
    PropTables tables;
    tables.STARTNUM = numbers(startnum);
    tables.ENDNUM = numbers(endnum);
    tables.V = numbers(v);
    tables.RPM = numbers(rpm);
    tables.HP = numbers(hp);
    tables.EFF = numbers(eff);
    for (std::size_t k = 0; k < tables.STARTNUM.size(); ++k) {
        tables.DIAMETER.push_back(Cell{Cell::Kind::Number, 10.0 + k, {}});
        tables.PITCH.push_back(Cell{Cell::Kind::Text, 0.0, "6"});
    }
    return tables;
}

// Two propellers of three points each, rows 1-3 and 4-6.
PropTables two_propellers() {
    return catalogue({1, 4}, {3, 6}, {20, 40, 60, 30, 50, 70}, {5000, 5000, 5000, 7000, 7000, 7000},
                     {0.2, 0.25, 0.3, 0.8, 0.9, 1.0}, {0.5, 0.6, 0.72, 0.55, 0.65, 0.7});
}

enum class Outcome { Closest, ValueError, CatalogueError, OutOfRange };

}  // namespace

Q_DECLARE_METATYPE(quorrin::PropTables)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(std::vector<int>)

class tst_closest_point : public QObject {
    Q_OBJECT

  private slots:
    void reference_density();
    void calculate_data();
    void calculate();
    void curve_is_stored_bit_for_bit();
    void stored_state_on_failure();
    void long_block_data();
    void long_block();
};

void tst_closest_point::reference_density() {
    // The constant is the formula evaluated in doubles (python's ** is pow).
    const double formula =
        2.6778294 / (std::pow(66.66666666666667, 2) * 0.118 * std::pow(0.254, 4));
    QVERIFY(same_double(formula, rho_ref));
    QVERIFY(same_double(rho_ref, 1.2267287671114326));
}

void tst_closest_point::calculate_data() {
    QTest::addColumn<PropTables>("tables");
    QTest::addColumn<int>("p");
    QTest::addColumn<QString>("thrust");
    QTest::addColumn<QString>("velocity");
    QTest::addColumn<QString>("density");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<double>("closest_V");
    QTest::addColumn<double>("closest_T");
    QTest::addColumn<QString>("efficiency");
    QTest::addColumn<QString>("rpm");
    QTest::addColumn<QString>("torque");

    const PropTables two = two_propellers();
    const Outcome ok = Outcome::Closest;

    // Rows 1-3 have thrusts 8.33, 6.25, 6.00 N at 8.94, 17.88, 26.82 m/s: with 1 N at
    // 25 m/s the last row is nearest (distance 5.32 against 8.84 and 17.65).
    QTest::newRow("initial inputs, first propeller")
        << two << 0 << "1"
        << "25"
        << "1.225" << ok << 26.8224 << 5.996637529244057 << "72.0"
        << "5000"
        << "0.427";
    QTest::newRow("initial inputs, second propeller")
        << two << 1 << "1"
        << "25"
        << "1.225" << ok << 31.2928 << 16.657326470122378 << "70.0"
        << "7000"
        << "1.016";
    QTest::newRow("middle row of the block")
        << two << 1 << "10"
        << "20"
        << "1.225" << ok << 22.352 << 19.489071970043184 << "65.0"
        << "7000"
        << "0.914";
    QTest::newRow("5. and .5") << two << 0 << "5."
                               << ".5"
                               << "1.225" << ok << 8.9408 << 8.328663235061189 << "50.0"
                               << "5000"
                               << "0.284";
    QTest::newRow("Arabic-Indic digits read as the initial inputs")
        << two << 0 << QString::fromUtf8("١") << QString::fromUtf8("٢٥")
        << QString::fromUtf8("١.٢٢٥") << ok << 26.8224 << 5.996637529244057 << "72.0"
        << "5000"
        << "0.427";
    QTest::newRow("final line feed") << two << 0 << "1\n"
                                     << "25\n"
                                     << "1.225\n"
                                     << ok << 26.8224 << 5.996637529244057 << "72.0"
                                     << "5000"
                                     << "0.427";
    QTest::newRow("empty thrust") << two << 0 << ""
                                  << "25"
                                  << "1.225" << Outcome::ValueError << 0.0 << 0.0 << ""
                                  << ""
                                  << "";
    QTest::newRow("lone point density") << two << 0 << "1"
                                        << "25"
                                        << "." << Outcome::ValueError << 0.0 << 0.0 << ""
                                        << ""
                                        << "";

    // Density 0, by hand: every finite thrust is 0 and so is every torque; the airspeeds
    // 8.94, 17.88, 26.82 m/s lie 6.06, 2.88, 11.82 from 15 m/s.
    QTest::newRow("density 0") << two << 0 << "1"
                               << "15"
                               << "0" << ok << 17.8816 << 0.0 << "60.0"
                               << "5000"
                               << "0.0";

    // Ties, by hand: at density 0 both rows have thrust 0, and 13.4112 lies exactly
    // 4.4704 from 8.9408 and from 17.8816 in doubles (checked with python3).
    const PropTables pair = catalogue({1}, {2}, {20, 40}, {6000, 6500}, {0.3, 0.35}, {0.5, 0.6});
    QTest::newRow("tie goes to the earlier row") << pair << 0 << "0"
                                                 << "13.4112"
                                                 << "0" << ok << 8.9408 << 0.0 << "50.0"
                                                 << "6000"
                                                 << "0.0";
    QTest::newRow("just past the tie, the later row") << pair << 0 << "0"
                                                      << "13.4113"
                                                      << "0" << ok << 17.8816 << 0.0 << "60.0"
                                                      << "6500"
                                                      << "0.0";
    const PropTables twins =
        catalogue({1}, {3}, {30, 30, 50}, {6000, 6500, 7000}, {0.5, 0.5, 0.7}, {0.6, 0.6, 0.65});
    QTest::newRow("identical points, the earlier row")
        << twins << 0 << "9"
        << "12"
        << "1.225" << ok << 13.4112 << 16.657326470122378 << "60.0"
        << "6000"
        << "0.593";

    // Airspeed 0: with efficiency and power the thrust is infinite, with efficiency 0 it
    // is 0/0. Rows: inf, nan, inf, then two finite rows; the second propeller has rows 2-3.
    const PropTables static_rows =
        catalogue({1, 2}, {5, 3}, {0, 0, 0, 20, 40}, {6000, 6000, 6100, 6000, 6000},
                  {0.3, 0.3, 0.4, 0.3, 0.35}, {0.5, 0.0, 0.6, 0.5, 0.6});
    QTest::newRow("infinite and nan rows lose to finite ones")
        << static_rows << 0 << "1"
        << "25"
        << "1.225" << ok << 17.8816 << 8.74509639681425 << "60.0"
        << "6000"
        << "0.415";
    // Mend: a nan distance never wins, even as the earliest row; an infinite one does when
    // nothing finite exists. Its torque is (inf * 0) / 0.6 / omega: nan.
    QTest::newRow("nan row first, the infinite row wins") << static_rows << 1 << "1"
                                                          << "25"
                                                          << "1.225" << ok << 0.0 << inf << "60.0"
                                                          << "6100"
                                                          << "nan";
    const PropTables nan_first = catalogue({1, 1}, {3, 1}, {0, 20, 40}, {6000, 6000, 6000},
                                           {0.3, 0.3, 0.35}, {0.0, 0.5, 0.6});
    QTest::newRow("nan row first, the nearest finite row wins")
        << nan_first << 0 << "1"
        << "25"
        << "1.225" << ok << 17.8816 << 8.74509639681425 << "60.0"
        << "6000"
        << "0.415";
    QTest::newRow("only a nan row: value error")
        << nan_first << 1 << "1"
        << "25"
        << "1.225" << Outcome::ValueError << 0.0 << 0.0 << ""
        << ""
        << "";
    const PropTables all_infinite =
        catalogue({1}, {2}, {0, 0}, {6000, 6100}, {0.3, 0.4}, {0.5, 0.6});
    QTest::newRow("all infinite, the earliest row") << all_infinite << 0 << "1"
                                                    << "25"
                                                    << "1.225" << ok << 0.0 << inf << "50.0"
                                                    << "6000"
                                                    << "nan";

    // Efficiency 0 at a positive airspeed: thrust 0 (by hand), torque 0/0.
    const PropTables no_efficiency =
        catalogue({1}, {2}, {20, 40}, {6000, 6000}, {0.3, 0.35}, {0.0, 0.6});
    QTest::newRow("efficiency 0") << no_efficiency << 0 << "0"
                                  << "8.9408"
                                  << "1.225" << ok << 8.9408 << 0.0 << "0.0"
                                  << "6000"
                                  << "nan";

    // So many digits that the thrust reads as infinity: every distance is infinite.
    QTest::newRow("infinite design thrust")
        << two << 0 << QStringLiteral("1") + QString(400, '0') << "25"
        << "1.225" << ok << 8.9408 << 8.328663235061189 << "50.0"
        << "5000"
        << "0.284";

    // RPM text: plain digits from a whole-number table, a point from any other.
    QTest::newRow("whole RPM table: 75")
        << catalogue({1}, {2}, {20, 40}, {75, 80}, {0.3, 0.35}, {0.5, 0.6}) << 0 << "1"
        << "8"
        << "1.225" << ok << 8.9408 << 12.492994852591785 << "50.0"
        << "75"
        << "28.444";
    QTest::newRow("fractional RPM table: 75.0")
        << catalogue({1}, {2}, {20, 40}, {75, 80.5}, {0.3, 0.35}, {0.5, 0.6}) << 0 << "1"
        << "8"
        << "1.225" << ok << 8.9408 << 12.492994852591785 << "50.0"
        << "75.0"
        << "28.444";
    QTest::newRow("fractional RPM rounded")
        << catalogue({1}, {2}, {20, 40}, {75, 80.12345}, {0.3, 0.35}, {0.5, 0.6}) << 0 << "1"
        << "18"
        << "1.225" << ok << 17.8816 << 8.74509639681425 << "60.0"
        << "80.123"
        << "31.062";

    // Block bounds.
    PropTables long_end = two;
    long_end.ENDNUM.values[1] = 99;
    QTest::newRow("ENDNUM past the last row")
        << long_end << 1 << "1"
        << "25"
        << "1.225" << ok << 31.2928 << 16.657326470122378 << "70.0"
        << "7000"
        << "1.016";
    PropTables huge_end = two;
    huge_end.ENDNUM.values[1] = 1e300;  // whole, and far beyond any row count
    QTest::newRow("ENDNUM 1e300") << huge_end << 1 << "1"
                                  << "25"
                                  << "1.225" << ok << 31.2928 << 16.657326470122378 << "70.0"
                                  << "7000"
                                  << "1.016";
    PropTables reversed = two;
    reversed.STARTNUM.values[1] = 6;
    reversed.ENDNUM.values[1] = 5;
    QTest::newRow("STARTNUM above ENDNUM") << reversed << 1 << "1"
                                           << "25"
                                           << "1.225" << Outcome::ValueError << 0.0 << 0.0 << ""
                                           << ""
                                           << "";
    PropTables beyond = two;
    beyond.STARTNUM.values[1] = 7;
    beyond.ENDNUM.values[1] = 9;
    QTest::newRow("block entirely past the tables")
        << beyond << 1 << "1"
        << "25"
        << "1.225" << Outcome::ValueError << 0.0 << 0.0 << ""
        << ""
        << "";
    PropTables short_hp = two;
    short_hp.HP.values.pop_back();
    QTest::newRow("unequal point tables, rows present in all")
        << short_hp << 0 << "1"
        << "25"
        << "1.225" << ok << 26.8224 << 5.996637529244057 << "72.0"
        << "5000"
        << "0.427";
    QTest::newRow("unequal point tables, a row missing")
        << short_hp << 1 << "1"
        << "25"
        << "1.225" << Outcome::ValueError << 0.0 << 0.0 << ""
        << ""
        << "";
    PropTables long_eff = long_end;
    long_eff.EFF.values.push_back(0.7);
    QTest::newRow("longest table sets the end, the others lack it")
        << long_eff << 1 << "1"
        << "25"
        << "1.225" << Outcome::ValueError << 0.0 << 0.0 << ""
        << ""
        << "";

    // Row numbers that cannot serve: not absorbed.
    PropTables fractional_start = two;
    fractional_start.STARTNUM = numbers({1, 3.5});
    QTest::newRow("fractional STARTNUM") << fractional_start << 0 << "1"
                                         << "25"
                                         << "1.225" << Outcome::CatalogueError << 0.0 << 0.0 << ""
                                         << ""
                                         << "";
    PropTables empty_end = two;
    empty_end.ENDNUM = numbers({3, not_a_number});
    QTest::newRow("empty ENDNUM cell") << empty_end << 0 << "1"
                                       << "25"
                                       << "1.225" << Outcome::CatalogueError << 0.0 << 0.0 << ""
                                       << ""
                                       << "";
    PropTables zero_start = two;
    zero_start.STARTNUM.values[0] = 0;
    QTest::newRow("STARTNUM 0") << zero_start << 0 << "1"
                                << "25"
                                << "1.225" << Outcome::CatalogueError << 0.0 << 0.0 << ""
                                << ""
                                << "";
    QTest::newRow("no such propeller") << two << 2 << "1"
                                       << "25"
                                       << "1.225" << Outcome::OutOfRange << 0.0 << 0.0 << ""
                                       << ""
                                       << "";
    PropTables short_end = two;
    short_end.ENDNUM.values.pop_back();
    QTest::newRow("propeller without ENDNUM") << short_end << 1 << "1"
                                              << "25"
                                              << "1.225" << Outcome::OutOfRange << 0.0 << 0.0 << ""
                                              << ""
                                              << "";
}

void tst_closest_point::calculate() {
    QFETCH(PropTables, tables);
    QFETCH(int, p);
    QFETCH(QString, thrust);
    QFETCH(QString, velocity);
    QFETCH(QString, density);
    QFETCH(Outcome, outcome);

    // The core's part of a calculation, as the main window runs it.
    const auto run = [&] {
        const auto text = [](const QString& s) {
            return std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), s.size());
        };
        const DesignPoint design{read_design_number(text(thrust)),
                                 read_design_number(text(velocity)),
                                 read_design_number(text(density))};
        ThrustCurve curve;
        return closest_operating_point(tables, static_cast<std::size_t>(p), design, curve);
    };

    switch (outcome) {
        case Outcome::ValueError:
            QVERIFY_THROWS_EXCEPTION(ValueError, run());
            return;
        case Outcome::CatalogueError:
            QVERIFY_THROWS_EXCEPTION(CatalogueError, run());
            return;
        case Outcome::OutOfRange:
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, run());
            return;
        case Outcome::Closest:
            break;
    }

    QFETCH(double, closest_V);
    QFETCH(double, closest_T);
    QFETCH(QString, efficiency);
    QFETCH(QString, rpm);
    QFETCH(QString, torque);
    const ClosestPoint cp = run();
    QVERIFY2(same_double(cp.closest_V, closest_V),
             qPrintable(QString::number(cp.closest_V, 'g', 17)));
    QVERIFY2(same_double(cp.closest_T, closest_T),
             qPrintable(QString::number(cp.closest_T, 'g', 17)));
    QCOMPARE(QString::fromStdString(cp.efficiency_text), efficiency);
    QCOMPARE(QString::fromStdString(cp.rpm_text), rpm);
    QCOMPARE(QString::fromStdString(cp.torque_text), torque);
}

void tst_closest_point::curve_is_stored_bit_for_bit() {
    // Awkward values, chosen so that other groupings give other doubles: in python3,
    // EFF * (P / VELOCITY) differs in 2 of these rows, (rho / rho_ref) * T_sea in 3,
    // (EFF * 745.7) * HP in 3, and dividing by the mph factor and V separately in 1.
    const PropTables tables = catalogue({1}, {8}, {12.3, 27.9, 33.1, 41.7, 55.55, 63.2, 71.9, 88.8},
                                        {4321, 4567, 5001, 5333, 6123, 6789, 7011, 7777},
                                        {0.137, 0.291, 0.333, 0.478, 0.612, 0.777, 0.901, 1.234},
                                        {0.31, 0.447, 0.529, 0.613, 0.688, 0.701, 0.729, 0.654});
    ThrustCurve state;
    const ClosestPoint cp = closest_operating_point(tables, 0, {3, 20, 1.1}, state);

    const std::vector<double> VELOCITY = {5.498592,  12.472415999999999, 14.797024,
                                          18.641568, 24.833071999999998, 28.252928,
                                          32.142176, 39.697151999999996};
    const std::vector<double> T = {5.164627978793478,  6.973618786568705,  7.960380109494007,
                                   10.510278166002216, 11.337510210877102, 12.890918200392056,
                                   13.664235016716429, 13.593830058517977};
    QCOMPARE(state.VELOCITY.size(), VELOCITY.size());
    QCOMPARE(state.T.size(), T.size());
    for (std::size_t j = 0; j < T.size(); ++j) {
        QVERIFY2(same_double(state.VELOCITY[j], VELOCITY[j]), qPrintable(QString::number(j)));
        QVERIFY2(same_double(state.T[j], T[j]), qPrintable(QString::number(j)));
    }
    // Row 3; its torque is 0.4251743334349682 before rounding.
    QVERIFY(same_double(cp.closest_V, VELOCITY[2]));
    QVERIFY(same_double(cp.closest_T, T[2]));
    QCOMPARE(cp.efficiency_text, std::string("52.9"));
    QCOMPARE(cp.rpm_text, std::string("5001"));
    QCOMPARE(cp.torque_text, std::string("0.425"));
}

void tst_closest_point::stored_state_on_failure() {
    // The curve is stored before the search for the closest row can fail, and every call
    // replaces the whole curve: nothing of an earlier propeller's curve is left.
    const PropTables tables =
        catalogue({1, 4, 5}, {3, 4, 4}, {20, 40, 60, 0}, {5000, 5000, 5000, 6000},
                  {0.2, 0.25, 0.3, 0.3}, {0.5, 0.6, 0.72, 0.0});
    // The window's state, whose design point the calculation leaves as it is.
    OperatingState state;
    state.T_design = 1;
    state.V_design = 25;
    closest_operating_point(tables, 0, 1.225, state);
    QCOMPARE(state.VELOCITY.size(), std::size_t(3));

    // Only an airspeed-0, efficiency-0 row: its curve point is stored, then no row compares.
    QVERIFY_THROWS_EXCEPTION(ValueError, closest_operating_point(tables, 1, 1.225, state));
    QCOMPARE(state.VELOCITY.size(), std::size_t(1));
    QCOMPARE(state.VELOCITY[0], 0.0);
    QVERIFY(std::isnan(state.T[0]));
    QCOMPARE(state.T_design, 1.0);
    QCOMPARE(state.V_design, 25.0);

    // An empty block stores an empty curve.
    QVERIFY_THROWS_EXCEPTION(ValueError, closest_operating_point(tables, 2, 1.225, state));
    QVERIFY(state.VELOCITY.empty());
    QVERIFY(state.T.empty());
}

// Blocks longer than the calculation's chunk of rows: the earliest of equally near rows wins
// across chunk boundaries, a not-a-number row never wins, and every stored value has the
// bits of the row-by-row arithmetic.
void tst_closest_point::long_block_data() {
    QTest::addColumn<std::vector<int>>("nearest");  // rows at distance 0, 0-based
    QTest::addColumn<QString>("rpm");
    QTest::newRow("tie across the first boundary") << std::vector<int>{63, 64, 140} << "5063";
    QTest::newRow("tie, later chunk first") << std::vector<int>{140, 64} << "5064";
    QTest::newRow("only in the last, short chunk") << std::vector<int>{149} << "5149";
    QTest::newRow("first row") << std::vector<int>{0, 128} << "5000";
}

void tst_closest_point::long_block() {
    QFETCH(std::vector<int>, nearest);
    QFETCH(QString, rpm);
    constexpr int rows = 150;
    PropTables tables = catalogue({1}, {rows}, {}, {}, {}, {});
    for (int j = 0; j < rows; ++j) {
        const bool near = std::find(nearest.begin(), nearest.end(), j) != nearest.end();
        tables.V.values.push_back(near ? 56.0 : 20.0 + 0.37 * j);
        tables.RPM.values.push_back(5000 + j);
        tables.HP.values.push_back(near ? 0.05 : 0.1 + 0.013 * j);
        // An empty efficiency cell in a row of its own chunk: its distance is not a number.
        tables.EFF.values.push_back(j == 70 ? std::numeric_limits<double>::quiet_NaN()
                                            : (near ? 0.6 : 0.3 + 0.002 * j));
    }
    const double rho = 1.1;
    DesignPoint design;
    design.velocity = metres_per_second_per_mph * 56.0;
    design.thrust = (rho * ((0.6 * (745.7 * 0.05)) / design.velocity)) / rho_ref;
    design.density = rho;
    ThrustCurve state;
    const ClosestPoint cp = closest_operating_point(tables, 0, design, state);
    QCOMPARE(QString::fromStdString(cp.rpm_text), rpm);
    QCOMPARE(cp.distance, 0.0);

    QCOMPARE(state.VELOCITY.size(), std::size_t(rows));
    for (int j = 0; j < rows; ++j) {
        const double velocity = metres_per_second_per_mph * tables.V.values[j];
        const double t =
            (rho * ((tables.EFF.values[j] * (745.7 * tables.HP.values[j])) / velocity)) / rho_ref;
        QVERIFY2(same_double(state.VELOCITY[j], velocity), qPrintable(QString::number(j)));
        QVERIFY2(same_double(state.T[j], t), qPrintable(QString::number(j)));
    }
}

QTEST_GUILESS_MAIN(tst_closest_point)
#include "tst_closest_point.moc"
