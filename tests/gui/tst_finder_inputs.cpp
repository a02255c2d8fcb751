// The Finder's fields made into a query without a display: the design point, the air by
// density or by altitude and temperature, the filters, the motor and the battery, the
// limits; each refused field with its reason; and the sentence announced after an answer.

#include <QtTest>
#include <string>

#include "coefficient_tables.h"
#include "core/atmosphere.h"
#include "core/selection/answer.h"
#include "core/units.h"
#include "gui/state/finder_inputs.h"
#include "static_books.h"

using namespace quorrin;
using F = FinderField;

namespace {

// Only the three fields of a design point are filled. The other fields stay empty and the altitude
// switch stays off, so each test starts from a forward flight query with typed density and adds
// just what it studies.
FinderTexts design_point(const std::u16string& thrust, const std::u16string& velocity,
                         const std::u16string& density) {
    FinderTexts t;
    t[F::thrust] = thrust;
    t[F::velocity] = velocity;
    t[F::density] = density;
    return t;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot of the same name, which then runs once per row. The tests build their own texts and
// share no members.
class tst_finder_inputs : public QObject {
    Q_OBJECT

  private slots:
    void design_point_and_defaults();
    void air_by_altitude();
    void filters_motor_battery_limits();
    void hover_data();
    void hover();
    void refused_data();
    void refused();
    void announcement();
    void spoken_data();
    void spoken();
    void grouped();
};

void tst_finder_inputs::design_point_and_defaults() {
    // The main window's number forms: digits of another script, a final point.
    const FinderQuery q = finder_query(design_point(u"٢", u"15.", u"1.225"), 200);
    // QVERIFY and QCOMPARE return from the test when they fail, so checking ok() and the number of
    // points first keeps points[0] from being read out of an empty list.
    QVERIFY(q.ok());
    QCOMPARE(q.query.points.size(), std::size_t(1));
    QCOMPARE(q.query.points[0].thrust, 2.0);
    QCOMPARE(q.query.points[0].velocity, 15.0);
    QCOMPARE(q.query.points[0].density, 1.225);
    QCOMPARE(q.query.order, selection::Order::design);
    // The second argument of finder_query comes back as the number of rows to show.
    QCOMPARE(q.query.shown, std::size_t(200));
    QVERIFY(q.query.plot);
    // Empty optional fields are options not given: rank's defaults.
    QVERIFY(q.query.filter.empty());
    QVERIFY(!q.query.with_motors());
    // The expected limits come from a default DesignLimits rather than from literals, so a changed
    // default does not break this test.
    QCOMPARE(q.query.limits.max_extrapolation, DesignLimits{}.max_extrapolation);
    QCOMPARE(q.query.limits.max_tip_mach, DesignLimits{}.max_tip_mach);
}

void tst_finder_inputs::air_by_altitude() {
    FinderTexts t = design_point(u"2", u"15", u"");
    // The switch, not the filled field, decides how the air is read: density is empty here and the
    // query is still accepted.
    t.altitude = true;
    t[F::altitude] = u"1000";
    FinderQuery q = finder_query(t, 200);
    QVERIFY(q.ok());
    QCOMPARE(q.query.points[0].density, isa_density(1000));
    // With altitude alone the density is the standard one for 1000. A temperature changes the
    // formula to density_at_temperature, and the minus sign must survive the parsing.
    t[F::temperature] = u"-5";
    q = finder_query(t, 200);
    QVERIFY(q.ok());
    QCOMPARE(q.query.points[0].density, density_at_temperature(1000, -5));
    // The density field is not read when the air is given by altitude.
    t[F::density] = u"nonsense";
    QVERIFY(finder_query(t, 200).ok());
}

void tst_finder_inputs::filters_motor_battery_limits() {
    FinderTexts t = design_point(u"2", u"15", u"1.2");
    // One end of each range is given. The other must stay absent instead of becoming 0, which as
    // an upper end would exclude every propeller.
    t[F::diameter_min] = u"8";
    t[F::pitch_max] = u"6";
    t[F::name] = u"apc";
    t[F::kv] = u"1000";
    t[F::rm] = u"0.1";
    t[F::i0] = u"0.5";
    t[F::cells] = u"3";
    t[F::capacity] = u"2200";
    t[F::cell_resistance] = u"0.01";
    t[F::esc_efficiency] = u"0.9";
    t[F::max_extrapolation] = u"2";
    t[F::max_tip_mach] = u"0.6";
    const FinderQuery q = finder_query(t, 50);
    QVERIFY(q.ok());
    QCOMPARE(*q.query.filter.diameter->min, 8.0);
    QVERIFY(!q.query.filter.diameter->max);
    QCOMPARE(*q.query.filter.pitch->max, 6.0);
    QCOMPARE(q.query.filter.name, std::string("apc"));
    QCOMPARE(q.query.drive.motors.size(), std::size_t(1));
    QCOMPARE(q.query.drive.motors[0].kv, 1000.0);
    // The Finder texts set no current limit here, so the motor built from them has none, and
    // motor_list stays false because the motor came from the fields.
    QVERIFY(!q.query.drive.motors[0].max_current);
    QVERIFY(!q.query.drive.motor_list);
    // As rank --battery 3 --cell-resistance 0.01 --capacity 2200 --esc-efficiency 0.9.
    Battery battery;
    battery.cells = 3;
    battery.cell_resistance = 0.01;
    // The expected supply is worked out by battery_supply from the same numbers, so this checks
    // that each field reaches its parameter, not the battery arithmetic. The usable share was not
    // typed, so the default of Supply stands in for it.
    const Supply supply = battery_supply(battery, 2200.0, Supply{}.usable, Controller{0.9, 0});
    QCOMPARE(*q.query.drive.supply.voltage, *supply.voltage);
    QCOMPARE(q.query.drive.supply.resistance, supply.resistance);
    QCOMPARE(*q.query.drive.supply.capacity_mah, 2200.0);
    QCOMPARE(q.query.drive.supply.controller.efficiency, 0.9);
    QCOMPARE(q.query.limits.max_extrapolation, 2.0);
    QCOMPARE(q.query.limits.max_tip_mach, 0.6);

    // A motor list replaces the motor fields (which are then not read).
    t[F::kv] = u"x";
    // The Kv text is now not a number and would be refused if read, so ok() below holds only when
    // the list really takes the place of the fields.
    t.motor_list = {Motor{"A", 900, 0.1, 0.4, {}}, Motor{"B", 1200, 0.08, 0.6, 20.0}};
    const FinderQuery listed = finder_query(t, 50);
    QVERIFY(listed.ok());
    QCOMPARE(listed.query.drive.motors.size(), std::size_t(2));
    // The flag tells a list from a single motor typed into the fields, which left it false above.
    QVERIFY(listed.query.drive.motor_list);
}

// Each row gives the three texts typed at hover and either the thrust expected of one rotor or the
// reason for refusal. An accepted row leaves the reason empty.
void tst_finder_inputs::hover_data() {
    QTest::addColumn<QString>("thrust");
    QTest::addColumn<QString>("rotors");
    QTest::addColumn<QString>("mass");
    QTest::addColumn<double>("rotor_thrust");  // 0: refused
    QTest::addColumn<QString>("reason");
    QTest::newRow("a thrust") << "2.5"
                              << ""
                              << "" << 2.5 << "";
    // The thrust typed is the total, shared equally: 10 over 4 rotors is 2.5 each. Without a rotor
    // count, as in the row before, the whole thrust falls on one rotor.
    QTest::newRow("a thrust shared") << "10"
                                     << "4"
                                     << "" << 2.5 << "";
    // Mass becomes weight by standard gravity and is then shared: 1.2 x 9.80665 / 4 is about
    // 2.942.
    QTest::newRow("a mass shared") << ""
                                   << "4"
                                   << "1.2" << 1.2 * 9.80665 / 4 << "";
    QTest::newRow("a mass and a thrust")
        << "2"
        << ""
        << "1.2" << 0.0 << "Mass gives the thrust: leave Thrust empty";
    // A rotor count alone gives no thrust to share, and the message names Thrust although Mass
    // would also do.
    QTest::newRow("neither") << ""
                             << "4"
                             << "" << 0.0 << "Thrust is needed";
    QTest::newRow("zero mass") << ""
                               << ""
                               << "0" << 0.0 << "Mass must be above 0";
    QTest::newRow("rotors not whole")
        << "2"
        << "2.5"
        << "" << 0.0 << "Rotors must be a whole number from 1 to 1000";
    // 1001 is the first whole number past the upper end, so this row fixes the limit itself.
    QTest::newRow("too many rotors") << "2"
                                     << "1001"
                                     << "" << 0.0 << "Rotors must be a whole number from 1 to 1000";
}

// Velocity 0 asks rank's hover question: --velocity 0 with --thrust or --mass, --rotors.
void tst_finder_inputs::hover() {
    QFETCH(QString, thrust);
    QFETCH(QString, rotors);
    QFETCH(QString, mass);
    QFETCH(double, rotor_thrust);
    QFETCH(QString, reason);
    FinderTexts t = design_point(thrust.toStdU16String(), u"0", u"1.2");
    t[F::rotors] = rotors.toStdU16String();
    t[F::mass] = mass.toStdU16String();
    const FinderQuery q = finder_query(t, 200);
    // A refused row ends here, since its query has no point worth checking. The reason is read
    // from the first problem, after !ok() has been checked.
    if (rotor_thrust == 0) {
        QVERIFY(!q.ok());
        QCOMPARE(QString::fromStdString(q.problems.front().reason), reason);
        return;
    }
    QVERIFY(q.ok());
    // Nothing but the velocity of 0 selects this order; the texts hold no separate switch for
    // hover.
    QCOMPARE(q.query.order, selection::Order::hover);
    QCOMPARE(q.query.points.size(), std::size_t(1));
    QCOMPARE(q.query.points[0].velocity, 0.0);
    // The share of one rotor is asked of the query, which combines the point with the rotors and
    // mass kept in lift.
    QCOMPARE(q.query.rotor_thrust(q.query.points[0]), rotor_thrust);
    // An empty rotors or mass field must stay absent in lift, not turn into a default number.
    QCOMPARE(q.query.lift.rotors.has_value(), !rotors.isEmpty());
    QCOMPARE(q.query.lift.mass.has_value(), !mass.isEmpty());
}

// The field changed and the field blamed are separate columns because they can differ: a fault
// between two fields is reported at the one the user still has to fill or correct. Both travel as
// int and field is cast back in refused().
void tst_finder_inputs::refused_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("refused");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty thrust") << int(F::thrust) << "" << int(F::thrust) << "Thrust is needed";
    QTest::newRow("thrust not a number")
        << int(F::thrust) << "2x" << int(F::thrust) << "Thrust is not a number";
    // A point without a digit is refused, although a final point after digits, as in 15., is
    // accepted.
    QTest::newRow("velocity not a number")
        << int(F::velocity) << "." << int(F::velocity) << "Velocity is not a number";
    QTest::newRow("rotors in forward flight")
        << int(F::rotors) << "4" << int(F::rotors) << "Rotors applies at hover, velocity 0";
    QTest::newRow("mass in forward flight")
        << int(F::mass) << "1.2" << int(F::mass) << "Mass applies at hover, velocity 0";
    // 400 nines are a well-formed number but exceed the largest double, about 1.8e308, so the
    // reason differs from that for bad text.
    QTest::newRow("density too large")
        << int(F::density) << QString(400, '9') << int(F::density) << "Density is too large";
    // refused() sets the upper end to 10, so a lower end of 12 turns the range round, and the
    // upper field is blamed.
    QTest::newRow("diameter range upside down")
        << int(F::diameter_min) << "12" << int(F::diameter_max)
        << "Diameter to is below the lower end";
    QTest::newRow("half a motor") << int(F::kv) << "1000" << int(F::rm) << "Motor Rm is needed";
    QTest::newRow("cells without a motor")
        << int(F::cells) << "3" << int(F::cells) << "Battery cells needs a motor";
    QTest::newRow("cells not whole") << int(F::cells) << "2.5" << int(F::cells)
                                     << "Battery cells must be a whole number from 1 to 100";
    // Both the cells and the motor are missing here; the reason names the cells, which capacity
    // depends on directly.
    QTest::newRow("capacity without a motor")
        << int(F::capacity) << "2200" << int(F::capacity) << "Capacity needs battery cells";
    QTest::newRow("cell resistance without cells")
        << int(F::cell_resistance) << "0.01" << int(F::cell_resistance)
        << "Cell resistance needs battery cells";
    // 95 is what someone thinking in percent would type; the field takes 0.95.
    QTest::newRow("controller efficiency above 1")
        << int(F::esc_efficiency) << "95" << int(F::esc_efficiency)
        << "Controller efficiency must be a fraction from 0 to 1";
    QTest::newRow("zero tip Mach")
        << int(F::max_tip_mach) << "0" << int(F::max_tip_mach) << "Max tip Mach must be above 0";
}

void tst_finder_inputs::refused() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(int, refused);
    QFETCH(QString, reason);
    // The texts are valid before the row's change, so the refusal can come only from the one field
    // replaced below.
    FinderTexts t = design_point(u"2", u"15", u"1.2");
    t[F::diameter_max] = u"10";
    t[static_cast<F>(field)] = text.toStdU16String();
    const FinderQuery q = finder_query(t, 200);
    QVERIFY(!q.ok());
    // Only the first problem is compared, so a row does not fix whether others follow it.
    QCOMPARE(static_cast<int>(q.problems.front().field), refused);
    QCOMPARE(QString::fromStdString(q.problems.front().reason), reason);
}

void tst_finder_inputs::announcement() {
    using coeff::band;
    const std::vector<double> Js{0.2, 0.4, 0.6, 0.8};
    // Both speed bands get the same coefficients, so CT and CP do not depend on RPM, and a speed
    // between 6000 and 9000 can be worked out by hand.
    const auto prop = [&](const std::string& pitch, double cp) {
        return coeff::Propeller{
            10.0, pitch, band(6000, 0.12, 0.1, cp, Js) + band(9000, 0.12, 0.1, cp, Js), {}};
    };
    const selection::Catalogue catalogue =
        selection::catalogue_of(coeff::tables({prop("6", 0.05), prop("7", 0.04)}));
    // n = 120/s at V = 60 D: the thrust of CT = 0.12 - 0.1 J at J = 0.5, at 7200 RPM.
    const double D = 10 * metres_per_inch;
    const double V = 60 * D;
    // Thrust is density x n^2 x D^4 x CT, here with CT = 0.07, so the answer has to find its way
    // back to 120 turns a second, which is 7,200 RPM.
    const double T = 1.2 * 120 * 120 * D * D * D * D * (0.12 - 0.1 * 0.5);
    selection::Query q;
    q.order = selection::Order::design;
    q.points = {{T, V, 1.2}};
    const selection::Answer a = selection::answer(catalogue, q);
    // 10 X 7 first: J CT / CP = 0.5 x 0.07 / 0.04 = 87.5 %.
    QCOMPARE(QString::fromStdString(finder_announcement(a)),
             QString("2 propellers; best 10 X 7, 87.5 %, 7,200 RPM"));

    // 1000 N is far beyond these propellers, which give about 9 N at 9000 RPM at this velocity.
    // They are still counted in the sentence, but none is named best.
    q.points = {{1000, V, 1.2}};
    QCOMPARE(QString::fromStdString(finder_announcement(selection::answer(catalogue, q))),
             QString("2 propellers; none gives the design point"));

    // At hover the shaft power the order goes by. Thrust and power go as n^2 and n^3
    // between the static points (CT and CP alike at both), so 1.5 N at the reference
    // density takes 3000 sqrt(1.5) = 3,674 RPM and 10 x 1.5^1.5 = 18.4 W; the second
    // propeller takes twice the power.
    const selection::Catalogue hovering = selection::catalogue_of(static_books::static_book(
        {{{3000, 1, 20}, {6000, 4, 160}}, {{3000, 1, 10}, {6000, 4, 80}}}));
    q.order = selection::Order::hover;
    // 1.5 N lies between the static points of 1 N and 4 N, so the answer is interpolated.
    q.points = {{1.5, 0, rho_ref}};
    QCOMPARE(QString::fromStdString(finder_announcement(selection::answer(hovering, q))),
             QString("2 propellers; best 10 X 5, 18.4 W, 3,674 RPM"));
}

void tst_finder_inputs::spoken_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("spoken");
    // The semicolon becomes a full stop, the next word gets a capital and a final stop is added.
    // The comma inside 13,746 has to stay.
    QTest::newRow("design") << "45 propellers; best 5 X 5, 76.1 %, 13,746 RPM"
                            << "45 propellers. Best 5 X 5, 76.1 percent, 13,746 RPM.";
    QTest::newRow("hover") << "3 propellers; best 10 X 5 qr, 25.8 W, 4,577 RPM"
                           << "3 propellers. Best 10 X 5 qr, 25.8 watts, 4,577 RPM.";
    QTest::newRow("none") << "2 propellers; none gives the design point"
                          << "2 propellers. None gives the design point.";
    // With no second part there is nothing to split, and only the final stop is added.
    QTest::newRow("no rows") << "0 propellers"
                             << "0 propellers.";
}

// What a screen reader is told: the sentence shown, its symbols in words.
void tst_finder_inputs::spoken() {
    QFETCH(QString, shown);
    QFETCH(QString, spoken);
    QCOMPARE(QString::fromStdString(spoken_sentence(shown.toStdString())), spoken);
}

void tst_finder_inputs::grouped() {
    // The value is rounded to a whole number before the commas go in. The other cases are a number
    // too short for a comma, one that needs two, and zero, which must give a digit and not an
    // empty text.
    QCOMPARE(grouped_whole(3070.4), std::string("3,070"));
    QCOMPARE(grouped_whole(999), std::string("999"));
    QCOMPARE(grouped_whole(1234567), std::string("1,234,567"));
    QCOMPARE(grouped_whole(0), std::string("0"));
}

// This supplies main(). The moc file is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(tst_finder_inputs)
#include "tst_finder_inputs.moc"
