// Test-stand and tunnel exports: header names and units, propeller sizes, the conversion
// to catalogue points (checked through the window's own closest-point calculation), the
// rows that are dropped, the order of a propeller's block, and the errors.
//
// Expected values are worked by hand from the exact unit definitions (1 kgf = 9.80665 N,
// 1 lbf = 4.4482216152605 N, 1 in = 0.0254 m, 1 kn = 1852/3600 m/s), not from the code.

#include <cmath>
#include <numeric>
#include <string>

#include <QtTest>

#include "core/catalogue/importers/csv.h"
#include "core/catalogue/importers/stand_book.h"
#include "core/catalogue/importers/stand_columns.h"
#include "core/catalogue/importers/stand_csv.h"
#include "core/catalogue/static_sheets.h"
#include "core/closest_point.h"
#include "core/errors.h"
#include "core/units.h"

using namespace quorrin;

namespace {

// The tolerance is relative, scaled by the larger magnitude: for 8 N it is 8e-12. Two zeros
// compare equal because of the <=, but a zero against a nonzero value fails, and so does a NaN on
// either side.
bool close(double a, double b) {
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

// Parses the text under the fixed name "stand.csv", which then opens the error messages. The
// expected parts in errors_data() such as "stand.csv:3:" depend on that name.
StandFileResult read(const std::string& text, const StandOptions& options = {}) {
    return read_stand_csv(parse_csv(text, "stand.csv"), options);
}

// Puts one file through a StandBook of its own, as the step from measured points to catalogue
// tables. The count of repeats that add() returns is ignored here; names_and_merging() builds its
// book by hand to check it.
PropTables tables_of(const StandFileResult& file) {
    StandBook book;
    for (const auto& [propeller, points] : file.propellers) {
        book.add(propeller, points);
    }
    // Static points are a separate list in the result. A purely static test has no entry in the
    // forward-flight list, so its propeller reaches the book through this loop alone.
    for (const auto& [propeller, points] : file.static_points) {
        book.add_static(propeller, points);
    }
    return book.tables();
}

}  // namespace

// Lets QTest::addColumn and QFETCH carry the enum in a QVariant. The macro specialises a Qt
// template, so it has to stand at global scope with the qualified name, before the first use as a
// column type.
Q_DECLARE_METATYPE(quorrin::StandQuantity)

class tst_stand_csv : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test pairs a slot with its data function by the _data suffix and runs the slot once for
    // each row. Renaming one without the other breaks the pair, and the QFETCH calls then find no
    // data.
    void units_data();
    void units();
    void refused_units_data();
    void refused_units();
    void propeller_labels_data();
    void propeller_labels();
    void long_labels_data();
    void long_labels();
    void long_field_in_message();
    void window_shows_measurement_data();
    void window_shows_measurement();
    void dropped_rows();
    void static_points_data();
    void static_points();
    void block_order_by_nominal_speed();
    void names_and_merging();
    void column_choice();
    void stand_export_layout_data();
    void stand_export_layout();
    void errors_data();
    void errors();
};

// Each row gives a header as a stand might write it, the quantity it must be recognised as, and
// one reading before and after conversion. The spellings vary on purpose: round or square
// brackets, an underscore, and several forms of the newton metre.
void tst_stand_csv::units_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<StandQuantity>("quantity");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");  // in m/s, RPM, N, N·m, W, fraction, K, Pa, kg/m^3
    using Q = StandQuantity;
    QTest::newRow("m/s") << "Airspeed (m/s)" << Q::Airspeed << 12.0 << 12.0;
    QTest::newRow("km/h") << "Airspeed (km/h)" << Q::Airspeed << 36.0 << 10.0;
    QTest::newRow("mph") << "Velocity [mph]" << Q::Airspeed << 10.0 << 4.4704;
    // 10 kn is 10 * 1852 / 3600 = 5.1444 m/s.
    QTest::newRow("kn") << "Airspeed (kn)" << Q::Airspeed << 10.0 << 5.144444444444445;
    QTest::newRow("ft/s") << "air_speed (ft/s)" << Q::Airspeed << 10.0 << 3.048;
    QTest::newRow("RPM") << "Motor Optical Speed (RPM)" << Q::Rotation << 6000.0 << 6000.0;
    // A bare "RPM" is column name and unit in one, so it is accepted without brackets.
    QTest::newRow("RPM as name") << "RPM" << Q::Rotation << 6000.0 << 6000.0;
    QTest::newRow("rps") << "Rotation speed (rps)" << Q::Rotation << 100.0 << 6000.0;
    // 200π rad/s divided by 2π is 100 rev/s, which is 6000 RPM. Rotation is converted to RPM, not
    // to an SI unit.
    QTest::newRow("rad/s") << "Rotation speed (rad/s)" << Q::Rotation << 200 * M_PI << 6000.0;
    QTest::newRow("N") << "Thrust (N)" << Q::Thrust << 5.0 << 5.0;
    QTest::newRow("kgf") << "Thrust [kgf]" << Q::Thrust << 2.0 << 19.6133;
    QTest::newRow("gf") << "Thrust (gf)" << Q::Thrust << 500.0 << 4.903325;
    QTest::newRow("lbf") << "Thrust (lbf)" << Q::Thrust << 1.0 << 4.4482216152605;
    // 16 ozf make one lbf, so this row expects the same newtons as the row before it.
    QTest::newRow("ozf") << "Thrust (ozf)" << Q::Thrust << 16.0 << 4.4482216152605;
    QTest::newRow("N·m") << "Torque (N·m)" << Q::Torque << 0.5 << 0.5;
    QTest::newRow("N-m") << "Torque (N-m)" << Q::Torque << 0.5 << 0.5;
    QTest::newRow("Nm") << "Torque [Nm]" << Q::Torque << 0.5 << 0.5;
    // 10 in-lbf is 10 * 0.0254 * 4.4482216152605 = 1.12985 N·m. The oz-in row below uses 16 units,
    // which is one in-lbf and so a tenth of this value.
    QTest::newRow("in-lbf") << "Torque (in-lbf)" << Q::Torque << 10.0 << 1.1298482902761668;
    QTest::newRow("oz-in") << "Torque (oz-in)" << Q::Torque << 16.0 << 0.11298482902761668;
    QTest::newRow("W") << "Mechanical Power (W)" << Q::Power << 100.0 << 100.0;
    // Fixes the horsepower at 745.7 W. The longer value 745.69987 would give 1491.39974, about
    // 1.7e-7 off in relative terms, which the 1e-9 tolerance in units() rejects.
    QTest::newRow("hp") << "Shaft power (hp)" << Q::Power << 2.0 << 1491.4;
    // An efficiency without a unit is taken as a fraction. An airspeed without one is refused, see
    // refused_units_data().
    QTest::newRow("fraction") << "Efficiency" << Q::Efficiency << 0.62 << 0.62;
    QTest::newRow("per cent") << "Propeller efficiency (%)" << Q::Efficiency << 62.0 << 0.62;
    // Temperatures are the rows that need the offset as well as the factor: 15 + 273.15 = 288.15
    // K.
    QTest::newRow("°C") << "Temperature (°C)" << Q::Temperature << 15.0 << 288.15;
    QTest::newRow("K") << "Temperature (K)" << Q::Temperature << 288.15 << 288.15;
    // (59 - 32) * 5/9 = 15 °C = 288.15 K. As factor and offset that is 59 * 5/9 + 255.3722, so an
    // offset applied before the factor would fail here.
    QTest::newRow("°F") << "Temperature (°F)" << Q::Temperature << 59.0 << 288.15;
    QTest::newRow("hPa") << "Pressure (hPa)" << Q::Pressure << 1013.25 << 101325.0;
    QTest::newRow("inHg") << "Pressure (inHg)" << Q::Pressure << 29.92 << 101320.75888;
    QTest::newRow("psi") << "Pressure (psi)" << Q::Pressure << 1.0 << 6894.757293168361;
    QTest::newRow("kg/m³") << "Air density (kg/m³)" << Q::Density << 1.2 << 1.2;
}

// Follows the steps for one header: split it into its parts, find the quantity, then look up the
// unit for that quantity. The unit lookup needs the quantity because it decides which units are
// accepted.
void tst_stand_csv::units() {
    QFETCH(QString, header);
    QFETCH(StandQuantity, quantity);
    QFETCH(double, value);
    QFETCH(double, expected);
    const StandHeader split = split_stand_header(header.toStdString());
    const std::optional<StandColumnKind> kind = stand_column_kind(split);
    // QVERIFY leaves the test function on failure, so the optional is not dereferenced while
    // empty. The check on the unit below does the same job.
    QVERIFY(kind.has_value());
    QCOMPARE(kind->quantity, quantity);
    const std::optional<StandUnit> unit = stand_unit(quantity, split);
    QVERIFY(unit.has_value());
    const double si = value * unit->factor + unit->offset;
    // The tolerance is relative because the expected values run from about 0.1 N·m to 101325 Pa.
    // It would demand an exact match for an expected 0, so the rows use nonzero values.
    QVERIFY2(std::abs(si - expected) <= 1e-9 * std::abs(expected),
             qPrintable(QString::number(si, 'g', 17)));
}

// Headers whose quantity is known but whose unit must be turned down. Accepting one would put
// wrongly scaled numbers into the catalogue without any message.
void tst_stand_csv::refused_units_data() {
    QTest::addColumn<QString>("header");
    QTest::newRow("kilonewton") << "Thrust (kN)";
    QTest::newRow("no unit on airspeed") << "Airspeed";
    QTest::newRow("kgf·cm torque") << "Torque (kgf·cm)";
    // Thrust per watt is often headed as an efficiency but is not a ratio without dimension.
    // stand_export_layout() shows the same kind of column being reported in a note.
    QTest::newRow("thrust per watt as efficiency") << "Efficiency (gf/W)";
    // The unit in brackets decides even when the name is itself a unit: "RPM" alone is accepted,
    // "RPM (Hz)" is not.
    QTest::newRow("electrical hertz") << "RPM (Hz)";
}

void tst_stand_csv::refused_units() {
    QFETCH(QString, header);
    const StandHeader split = split_stand_header(header.toStdString());
    const std::optional<StandColumnKind> kind = stand_column_kind(split);
    // The quantity must be found first. Otherwise the row would pass for a header that was simply
    // not recognised, and would prove nothing about its unit.
    QVERIFY(kind.has_value());
    QVERIFY(!stand_unit(kind->quantity, split).has_value());
}

// A label is split into a diameter (number), a pitch (text) and a variant, which is the text left
// around the size. For the refused labels the last three columns are placeholders that
// propeller_labels() does not fetch.
void tst_stand_csv::propeller_labels_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<QString>("pitch");
    QTest::addColumn<QString>("variant");
    QTest::newRow("plain") << "12x6" << true << 12.0 << "6"
                           << "";
    QTest::newRow("suffix") << "9x4.5E" << true << 9.0 << "4.5"
                            << "E";
    // The sign may be a capital X with blanks around it, and text before the size becomes the
    // variant with its outer blanks removed.
    QTest::newRow("maker and blanks") << " APC 10 X 7 " << true << 10.0 << "7"
                                      << "APC";
    // The pitch stays text but loses its trailing zeros, so "4.70" and "4.7" give the same pitch.
    // A pitch of "6.0" likewise becomes "6", without the point.
    QTest::newRow("times sign, trailing zero") << "10×4.70" << true << 10.0 << "4.7"
                                               << "";
    QTest::newRow("fractional diameter") << "12.5x6.0" << true << 12.5 << "6"
                                         << "";
    QTest::newRow("no size") << "twelve by six" << false << 0.0 << ""
                             << "";
    QTest::newRow("no diameter") << "x6" << false << 0.0 << ""
                                 << "";
    // The label has the shape of a size, but a diameter of 0 is refused.
    QTest::newRow("zero diameter") << "0x6" << false << 0.0 << ""
                                   << "";
    QTest::newRow("empty") << "" << false << 0.0 << ""
                           << "";
    // The number that directly precedes the sign is the diameter. An earlier number is kept as
    // part of the variant: "12 34x5" gives diameter 34, pitch 5, variant "12".
    QTest::newRow("number before the size") << "12 34x5" << true << 34.0 << "5"
                                            << "12";
    // The diameter is the 2 next to the sign, not 5.2, because "1.5" has already used that digit.
    // What remains on both sides, "1.5." and "b", is joined with one blank.
    QTest::newRow("decimal without size sign") << "1.5.2 x 3 b" << true << 2.0 << "3"
                                               << "1.5. b";
    QTest::newRow("sign without pitch") << "12x" << false << 0.0 << ""
                                        << "";
    // A decimal point needs digits after it. The label is refused and not read as 12x6.
    QTest::newRow("point without digits") << "12.x6" << false << 0.0 << ""
                                          << "";
}

// Labels of tens of thousands of characters: read in one pass, never by a backtracking
// search whose depth grows with the field.
void tst_stand_csv::long_labels_data() {
    // The labels are byte arrays built by repetition, so the lengths given in the row names count
    // bytes.
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<bool>("valid");
    QTest::newRow("50,000 characters before a size") << QByteArray(50000, 'a') + " 12x6" << true;
    QTest::newRow("50,000 characters after a size") << "12x6 " + QByteArray(50000, 'a') << true;
    QTest::newRow("20,000 digits") << QByteArray(20000, '7') << false;
    QTest::newRow("20,000 digits and blanks")
        << QByteArray(20000, '7') + QByteArray(20000, ' ') << false;
    // 25000 separate digits, each of which could begin a size until the missing sign rules it out.
    QTest::newRow("digit runs without sign") << QByteArray("1 ").repeated(25000) << false;
    // The shape is right, but 20,000 nines lie far beyond the largest double (about 1.8e308). The
    // label must be refused, not turned into an infinite diameter.
    QTest::newRow("a size of 20,000 digits")
        << QByteArray(20000, '9') + "x" + QByteArray(20000, '9') << false;
}

void tst_stand_csv::long_labels() {
    QFETCH(QByteArray, label);
    QFETCH(bool, valid);
    const std::optional<StandPropeller> p = parse_stand_propeller(label.toStdString());
    QCOMPARE(p.has_value(), valid);
    // Both accepted rows hold the size 12x6 and 50000 letters, so the expected values can be fixed
    // here. The blank between the letters and the size does not count towards the variant.
    if (valid) {
        QCOMPARE(p->diameter, 12.0);
        QCOMPARE(p->pitch, std::string("6"));
        QCOMPARE(p->variant.size(), std::size_t{50000});
    }
}

// A message quotes at most 80 characters of a field and says how long the field was.
void tst_stand_csv::long_field_in_message() {
    // The label has no size in it, so it is refused, and the message has to quote it.
    const std::string label(50000, 'q');
    try {
        read("Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n" + label + ",15,6000,8,0.3\n");
        // Reached when read() returns without throwing, which would mean that the bad label was
        // accepted.
        QFAIL("no error");
    } catch (const CatalogueError& error) {
        const std::string message = error.what();
        // The limit leaves room for the 80 quoted characters and the wording around them, while a
        // message that carried the whole field would be over 50000 bytes long.
        QVERIFY2(message.size() < 300, message.c_str());
        QVERIFY2(
            message.find("\"" + std::string(80, 'q') + "...\" (50000 bytes)") != std::string::npos,
            message.c_str());
    }
}

void tst_stand_csv::propeller_labels() {
    QFETCH(QString, label);
    QFETCH(bool, valid);
    const std::optional<StandPropeller> p = parse_stand_propeller(label.toStdString());
    QCOMPARE(p.has_value(), valid);
    // The size columns are fetched for accepted labels alone, since an empty optional has nothing
    // to compare them with.
    if (valid) {
        QFETCH(double, diameter);
        QFETCH(QString, pitch);
        QFETCH(QString, variant);
        QCOMPARE(p->diameter, diameter);
        QCOMPARE(QString::fromStdString(p->pitch), pitch);
        QCOMPARE(QString::fromStdString(p->variant), variant);
    }
}

// One measured point at 15 m/s and 6000 RPM with 8 N of thrust, in air of density rho; the
// window given rho must show 8 N at 15 m/s with the measured efficiency and torque.
void tst_stand_csv::window_shows_measurement_data() {
    // The efficiency and torque columns hold the text the window displays, efficiency in per cent.
    // 2/π therefore appears as "63.662".
    QTest::addColumn<QString>("csv");
    QTest::addColumn<double>("density");  // --density, 0 for none
    QTest::addColumn<double>("rho");      // the test's density, entered in the window
    QTest::addColumn<QString>("efficiency");
    QTest::addColumn<QString>("torque");
    // P = 2π·100·0.3 W, η = 8·15/P = 2/π.
    QTest::newRow("torque, --density")
        << "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n12x6,15,6000,8,0.3\n"
        << 1.1 << 1.1 << "63.662"
        << "0.3";
    // The same point in other units: 54 km/h, 100 rev/s, 8/9.80665 kgf, 0.3/0.0254/4.4482...
    QTest::newRow("other units")
        << "Prop,Airspeed (km/h),Rotation speed (rps),Thrust [kgf],Torque (in-lbf)\n"
           "12x6,54,100,0.8157729703823426,2.6552237373981558\n"
        << 0.9 << 0.9 << "63.662"
        << "0.3";
    // η given as 50 %: torque shown is T·V/η/ω = 240/(200π) N·m.
    QTest::newRow("efficiency given")
        << "Name,Airspeed (m/s),RPM,Thrust (N),Efficiency (%)\n12x6,15,6000,8,50\n"
        << 1.0 << 1.0 << "50"
        << "0.382";
    // Shaft power 200 W: η = 120/200, torque 200/(200π).
    QTest::newRow("power column")
        << "Propeller,Airspeed (m/s),RPM,Thrust (N),Mechanical Power (W)\n12x6,15,6000,8,200\n"
        << 1.0 << 1.0 << "60"
        << "0.318";
    // 15 °C and 1013.25 hPa: 101325/(287.05287·288.15) kg/m^3.
    QTest::newRow("temperature and pressure")
        << "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m),Temperature (°C),Pressure "
           "(hPa)\n12x6,15,6000,8,0.3,15,1013.25\n"
        << 0.0 << 1.225000018124288 << "63.662"
        << "0.3";
    // The density comes from the row itself, with no density option set. The window must be given
    // the same 1.05 to return the measured thrust.
    QTest::newRow("density column")
        << "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m),Air density (kg/m^3)\n"
           "12x6,15,6000,8,0.3,1.05\n"
        << 0.0 << 1.05 << "63.662"
        << "0.3";
    // With neither an option nor air columns in the file, the reading counts as taken at the
    // reference density, so the window is given rho_ref.
    QTest::newRow("no density: the reference one")
        << "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n12x6,15,6000,8,0.3\n"
        << 0.0 << rho_ref << "63.662"
        << "0.3";
}

// Runs the path from CSV text to the displayed values. The conversion into tables and the window's
// own calculation at the same rho must cancel out, so an error in the density scaling of either
// one shows up as a wrong thrust or torque.
void tst_stand_csv::window_shows_measurement() {
    QFETCH(QString, csv);
    QFETCH(double, density);
    QFETCH(double, rho);
    QFETCH(QString, efficiency);
    QFETCH(QString, torque);
    StandOptions options;
    // A 0 in the data row leaves the option unset. Then the file's own columns or the reference
    // density decide.
    if (density > 0) {
        options.density = density;
    }
    const PropTables tables = tables_of(read(csv.toStdString(), options));
    // One row must give exactly one table point, otherwise the closest point could be a different
    // one from the measurement.
    QCOMPARE(tables.V.size(), std::size_t(1));
    QCOMPARE(tables.RPM.values, std::vector<double>({6000}));

    ThrustCurve curve;
    // Asks for propeller 0 at 8 N, 15 m/s and density rho, which is the measured condition itself.
    // The closest point must therefore be the request, with no distance left.
    const ClosestPoint point = closest_operating_point(tables, 0, {8, 15, rho}, curve);
    QVERIFY2(close(point.closest_T, 8), qPrintable(QString::number(point.closest_T, 'g', 17)));
    QVERIFY2(close(point.closest_V, 15), qPrintable(QString::number(point.closest_V, 'g', 17)));
    // A final ".0" is removed so that a whole percentage matches "50" or "60" in the data.
    // "63.662" is not changed by it.
    QCOMPARE(QString::fromStdString(point.efficiency_text).remove(QRegularExpression("\\.0$")),
             efficiency);
    QCOMPARE(QString::fromStdString(point.torque_text), torque);
    QCOMPARE(QString::fromStdString(point.rpm_text), QString("6000"));
}

// One row for each reason to leave a row out, one static row and one good row. The 7 rows must be
// fully accounted for: 1 forward point, 1 static point and 5 dropped.
void tst_stand_csv::dropped_rows() {
    const StandFileResult file = read(
        "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n"
        "12x6,0,6000,8,0.3\n"      // static: a static point
        "12x6,-1,6000,8,0.3\n"     // below 0
        "12x6,10,0,8,0.3\n"        // not turning
        "12x6,20,6000,-0.5,0.1\n"  // windmilling: no thrust
        "12x6,20,6000,0.5,-0.1\n"  // windmilling: power from the air
        "12x6,20,6000,,0.1\n"      // no thrust reading
        "12x6,10,6000,8,0.3\n");
    QCOMPARE(file.rows, std::size_t(7));
    QCOMPARE(file.propellers.size(), std::size_t(1));
    QCOMPARE(file.propellers[0].second.size(), std::size_t(1));
    QCOMPARE(file.static_points.size(), std::size_t(1));
    QCOMPARE(file.static_points[0].second.size(), std::size_t(1));
    // A dropped row is counted under one reason. The airspeed count is 1, for the row at -1 m/s;
    // the row at exactly 0 is kept as a static point and is not counted.
    const std::map<std::string, std::size_t> expected{{"airspeed 0 or below", 1},
                                                      {"RPM 0 or below", 1},
                                                      {"thrust 0 or below", 1},
                                                      {"shaft power 0 or below", 1},
                                                      {"a value missing", 1}};
    QCOMPARE(file.dropped, expected);
}

// A static stand test, or the airspeed-0 rows of a tunnel test, become static points at the
// reference density: shaft power = |Q| 2 pi n, thrust and power times rho_ref / rho.
void tst_stand_csv::static_points_data() {
    QTest::addColumn<QString>("csv");
    QTest::addColumn<double>("density");  // 0: none given
    QTest::addColumn<int>("forward");     // forward-flight points kept
    QTest::addColumn<double>("torque");   // N·m of the second static point, as its magnitude
    const double no_density = 0;
    QTest::newRow("static test, torque positive")
        << "Propeller,RPM,Thrust (N),Torque (N·m)\n12x6,5000,6,0.2\n12x6,6000,8,0.3\n"
        << no_density << 0 << 0.3;
    // The last row has no thrust and does not turn, so its small positive torque must neither
    // count as a second sign nor produce a third point. The loaded rows agree on negative, and
    // their magnitude is used.
    QTest::newRow("static test, torque negative on every loaded row")
        << "Propeller,RPM,Thrust (N),Torque (N·m)\n12x6,5000,6,-0.2\n12x6,6000,8,-0.3\n"
           "12x6,0,0,0.01\n"
        << no_density << 0 << 0.3;
    // The same readings as the first row but at 1.1 kg/m³, so thrust and power must both come out
    // multiplied by rho_ref / 1.1.
    QTest::newRow("at the test's density")
        << "Propeller,RPM,Thrust (N),Torque (N·m)\n12x6,5000,6,0.2\n12x6,6000,8,0.3\n"
        << 1.1 << 0 << 0.3;
    // A row at airspeed 0 stands on each side of the forward one. The split must go by the value
    // in each row, not by position in the file.
    QTest::newRow("static and forward-flight rows")
        << "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n12x6,0,5000,6,0.2\n"
           "12x6,10,6000,5,0.25\n12x6,0,6000,8,0.3\n"
        << no_density << 1 << 0.3;
}

void tst_stand_csv::static_points() {
    QFETCH(QString, csv);
    QFETCH(double, density);
    QFETCH(int, forward);
    QFETCH(double, torque);
    StandOptions options;
    if (density > 0) {
        options.density = density;
    }
    const StandFileResult file = read(csv.toStdString(), options);
    // The factor is exactly 1 when no density is given, because the readings then count as taken
    // at rho_ref.
    const double to_reference = rho_ref / (density > 0 ? density : rho_ref);
    QCOMPARE(file.static_points.size(), std::size_t(1));
    const std::vector<StaticPoint>& points = file.static_points[0].second;
    QCOMPARE(points.size(), std::size_t(2));
    QCOMPARE(points[1].rpm, 6000.0);
    QVERIFY(close(points[1].thrust, 8 * to_reference));
    // 6000 RPM is 100 rev/s, so 0.3 N·m gives 0.3 * 2π * 100 = 188.5 W before the density factor.
    QVERIFY(close(points[1].power, torque * 2 * M_PI * 100 * to_reference));
    // A static-only file leaves the forward list empty, so its first element may be read only
    // after this check.
    QCOMPARE(file.propellers.empty() ? 0 : int(file.propellers[0].second.size()), forward);

    // In the tables: the static block beside the forward one, or an empty forward block.
    const PropTables t = tables_of(file);
    QCOMPARE(t.S_RPM.values, std::vector<double>({5000, 6000}));
    QCOMPARE(static_rows(t, 0).last, std::size_t(2));
    // STARTNUM and ENDNUM are both inclusive, hence the + 1. A propeller without forward points
    // has ENDNUM one less than STARTNUM, which gives 0.
    QCOMPARE(t.ENDNUM.values[0] - t.STARTNUM.values[0] + 1, double(forward));
}

// The 2.5 % is measured from the lowest speed of a group, not from one neighbour to the next. 5120
// is just 10 RPM above 5110 but still starts a new group. That group reaches 5120 * 1.025 = 5248,
// so it takes 5200.
void tst_stand_csv::block_order_by_nominal_speed() {
    // 4990, 5000 and 5110 lie within 2.5 % of 4990 (5114.75) and form one speed, sorted by
    // airspeed; 5120 starts the next, which 5200 joins; 6000 is a third.
    const StandFileResult file = read(
        "Propeller,Airspeed (mph),RPM,Thrust (N),Efficiency\n"
        "12x6,30,5000,1,0.5\n"
        "12x6,20,6000,1,0.5\n"
        "12x6,10,5110,1,0.5\n"
        "12x6,25,5120,1,0.5\n"
        "12x6,20,4990,1,0.5\n"
        "12x6,15,5200,1,0.5\n"
        "12x6,20,5000,2,0.5\n");
    const PropTables t = tables_of(file);
    QCOMPARE(t.RPM.values, std::vector<double>({5110, 4990, 5000, 5000, 5200, 5120, 6000}));
    std::vector<double> mph;
    for (const double v : t.V.values) {
        // The airspeeds were converted from mph for the points and back for the table. Rounding to
        // nine decimals removes what that may leave in the last digits, so the exact comparison
        // below can be used.
        mph.push_back(std::round(v * 1e9) / 1e9);
    }
    // Equal airspeeds keep the row order: 4990 (row 5) before 5000 (row 7).
    QCOMPARE(mph, std::vector<double>({10, 20, 20, 30, 15, 25, 20}));
    // Airspeed and efficiency are equal in these two rows, so twice the thrust means twice the
    // power. This checks that the power moved with its row during the sort.
    QCOMPARE(t.HP.values[1] < t.HP.values[2], true);  // row 5 (1 N) before row 7 (2 N)
}

// Checks that equal sizes merge across spellings and files. "12.0x6.0" is the same propeller as
// "12x6", while "12x6E" stays separate.
void tst_stand_csv::names_and_merging() {
    const StandFileResult first = read(
        "Propeller,Airspeed (m/s),RPM,Thrust (N),Efficiency\n"
        "12x6,10,5000,1,0.5\n"
        "12x6E,10,5000,1,0.5\n"
        "9x4.5E,10,5000,1,0.5\n"
        "12.0x6.0,12,5000,1,0.5\n");
    const StandFileResult second = read(
        "Propeller,Airspeed (m/s),RPM,Thrust (N),Efficiency\n"
        "12x6,10,5000,1,0.5\n"  // an exact repeat of the first file's point
        "12x6,14,5000,1,0.5\n");
    StandBook book;
    std::size_t repeats = 0;
    // Both files go into the same book, because a repeated point can be recognised only against
    // points that are already there.
    for (const StandFileResult* file : {&first, &second}) {
        for (const auto& [propeller, points] : file->propellers) {
            // add() returns how many of the points were exact repeats. The row numbers below
            // confirm that the repeat was not stored.
            repeats += book.add(propeller, points);
        }
    }
    QCOMPARE(repeats, std::size_t(1));
    const PropTables t = book.tables();
    QStringList names;
    for (const std::string& name : prop_names(t)) {
        names << QString::fromStdString(name);
    }
    // The suffix appears in "12 X 6 E", which shares its size with the plain propeller. "9x4.5E"
    // is alone in its size here and is listed without its suffix.
    QCOMPARE(names, QStringList({"12 X 6", "12 X 6 E", "9 X 4.5"}));
    // The row numbers start at 1. "12 X 6" holds three points (10, 12 and 14 m/s) in rows 1 to 3,
    // and the other two propellers hold one row each.
    QCOMPARE(t.STARTNUM.values, std::vector<double>({1, 4, 5}));
    QCOMPARE(t.ENDNUM.values, std::vector<double>({3, 4, 5}));
}

void tst_stand_csv::column_choice() {
    // The optical speed wins over the electrical one wherever it stands; torque over power;
    // unknown columns are listed, each once.
    const StandFileResult file = read(
        "Time (s),Motor Electrical Speed (RPM),Propeller,Airspeed (m/s),Thrust (N),"
        "Motor Optical Speed (RPM),Mechanical Power (W),Torque (N·m),Voltage (V)\n"
        "0.5,9999,12x6,15,8,6000,1,0.3,12.1\n");
    const PropTables t = tables_of(file);
    QCOMPARE(t.RPM.values, std::vector<double>({6000}));
    // 8 * 15 / (2π * 100 * 0.3) = 2/π. The power column's 1 W would have given 120, so the value
    // shows that the torque was used.
    QVERIFY(close(t.EFF.values[0], 0.6366197723675813));
    QStringList unused;
    for (const std::string& column : file.unused_columns) {
        unused << QString::fromStdString(column);
    }
    // Sorted so that this test does not depend on the order of the list. stand_export_layout()
    // does check that order.
    unused.sort();
    QCOMPARE(unused, QStringList({"Mechanical Power (W)", "Motor Electrical Speed (RPM)",
                                  "Time (s)", "Voltage (V)"}));
}

// An export as the common stand software writes it: a byte order mark, every field
// quoted, an empty last column, torque in N⋅m (U+22C5), thrust in gf, a thrust-per-power
// column headed as an efficiency, a signal in µs, and no optical sensor fitted (its column
// all 0) beside the motor's electrical speed.
void tst_stand_csv::stand_export_layout_data() {
    QTest::addColumn<int>("poles");   // 0: not given
    QTest::addColumn<double>("rpm");  // of the point read
    // Electrical RPM times 2 / poles is the shaft speed: 42000 * 2 / 14 = 6000. With 2 poles the
    // factor is 1 and the speed stays 42000.
    QTest::newRow("14 poles") << 14 << 6000.0;
    QTest::newRow("2 poles") << 2 << 42000.0;
}

void tst_stand_csv::stand_export_layout() {
    QFETCH(int, poles);
    QFETCH(double, rpm);
    // The UTF-8 bytes are written as hex escapes, which run on for as long as hex digits follow.
    // They end correctly here because the next characters, "s" and "m", are not hex digits.
    const std::string csv =
        "\xEF\xBB\xBF\"Time (s)\",\"ESC signal (\xC2\xB5s)\",\"Airspeed (m/s)\",\"Thrust (gf)\","
        "\"Torque (N\xE2\x8B\x85m)\",\"Motor Optical Speed (RPM)\",\"Motor Electrical Speed "
        "(RPM)\",\"Propeller Mech. Efficiency (gf/W)\",\"Propeller efficiency (gf/W)\",\n"
        "\"0.5\",\"1500\",\"15\",\"815.77\",\"0.3\",\"0\",\"42000\",\"6.1\",\"6.1\",\n"
        "\"1.0\",\"1600\",\"0\",\"900\",\"0.3\",\"0\",\"42000\",\"6.1\",\"6.1\",\n";
    StandOptions options;
    // The export has no propeller column, so the size has to come from the options.
    options.diameter = 12;
    options.pitch = "6";
    options.poles = poles;
    const StandFileResult file = read(csv, options);
    QCOMPARE(file.rows, std::size_t(2));
    QCOMPARE(file.propellers.size(), std::size_t(1));
    QCOMPARE(file.propellers[0].second.size(), std::size_t(1));
    QCOMPARE(file.propellers[0].second[0].rpm, rpm);
    // The row at airspeed 0 is a static point: 900 gf at the same shaft speed.
    QVERIFY(file.dropped.empty());
    QCOMPARE(file.static_points.size(), std::size_t(1));
    QCOMPARE(file.static_points[0].second[0].rpm, rpm);
    // 900 gf is 8.825985 N. No density is given, so no scaling is applied.
    QVERIFY(close(file.static_points[0].second[0].thrust, 900 * 9.80665 / 1000));
    // P = 2π·(rpm/60)·0.3, η = T·V/P with T = 815.77 gf.
    const double power = 2 * M_PI * rpm / 60 * 0.3;
    // At 6000 RPM the power is 188.5 W and the efficiency 0.637. At 42000 RPM the same torque
    // means 1319.5 W and 0.091, so a pole count that was ignored would show here as well.
    QVERIFY(close(file.propellers[0].second[0].eff, 815.77 * 9.80665 / 1000 * 15 / power));
    QStringList unused;
    for (const std::string& column : file.unused_columns) {
        unused << QString::fromStdString(column);
    }
    // The columns are expected in file order. The optical speed is listed although it ranks above
    // the electrical one, because it holds nothing but zeros. The two thrust-per-power columns go
    // to the notes, and the empty last column is not listed.
    QCOMPARE(unused, QStringList({"Time (s)", "ESC signal (µs)", "Motor Optical Speed (RPM)"}));
    // The notes are joined into one text, so the checks below do not depend on their number or
    // order.
    const QString notes = QString::fromStdString(
        std::accumulate(file.notes.begin(), file.notes.end(), std::string(),
                        [](std::string a, const std::string& b) { return a + b + "\n"; }));
    QVERIFY2(notes.contains("\"Propeller Mech. Efficiency (gf/W)\" is thrust per power"),
             qPrintable(notes));
    QVERIFY2(notes.contains("\"Propeller efficiency (gf/W)\" is thrust per power"),
             qPrintable(notes));
    QVERIFY2(notes.contains("rotation speed from column \"Motor Electrical Speed (RPM)\""),
             qPrintable(notes));
    QVERIFY2(notes.contains("\"Motor Electrical Speed (RPM)\" read as the shaft's speed: "
                            "electrical RPM x 2 / " +
                            QString::number(poles)),
             qPrintable(notes));
}

void tst_stand_csv::errors_data() {
    QTest::addColumn<QString>("csv");
    QTest::addColumn<bool>("with_size");  // --diameter 12 --pitch 6
    QTest::addColumn<QStringList>("message_parts");
    QTest::newRow("missing thrust")
        << "Propeller,Airspeed (m/s),RPM,Torque (N·m)\n12x6,15,6000,0.3\n"
        << false << QStringList{"stand.csv:1: no thrust column", "\"thrust\"", "N, kgf, gf"};
    QTest::newRow("no torque, power or efficiency")
        << "Propeller,Airspeed (m/s),RPM,Thrust (N)\n12x6,15,6000,8\n"
        << false << QStringList{"stand.csv:1: no torque, shaft power or efficiency", "in-lbf"};
    QTest::newRow("unknown unit")
        << "Propeller,Airspeed (m/s),RPM,Thrust (kN),Torque (N·m)\n12x6,15,6000,8,0.3\n"
        << false
        << QStringList{"stand.csv:1: column \"Thrust (kN)\": unknown unit \"kN\"",
                       "accepted units: N, kgf, gf, lbf, ozf"};
    QTest::newRow("airspeed without unit")
        << "Propeller,Airspeed,RPM,Thrust (N),Torque (N·m)\n12x6,15,6000,8,0.3\n"
        << false << QStringList{"column \"Airspeed\": no unit", "m/s, km/h, mph, kn, ft/s"};
    QTest::newRow("text in a number column")
        << "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n12x6,15,6000,8,0.3\n"
           "12x6,15,fast,8,0.3\n"
        << false << QStringList{"stand.csv:3: column \"RPM\": \"fast\" is not a number"};
    // Both large values are valid doubles, so parsing alone does not stop them. The limit on the
    // size of an airspeed does, and the message must name that column.
    QTest::newRow("values beyond any measurement")
        << "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n12x6,15,6000,8,0.3\n"
           "12x6,1e10,6000,1e308,0.3\n"
        << false
        << QStringList{
               "stand.csv:3: column \"Airspeed (m/s)\": \"1e10\" is beyond any measured "
               "value (at most 1000 m/s in size)"};
    // No single value is refused here, but the power is: 1e8 N * 900 m/s / 1e-300 = 9e310 W, above
    // the largest double. The row must end in an error and not put an infinity into the tables.
    QTest::newRow("values that overflow")
        << "Propeller,Airspeed (m/s),RPM,Thrust (N),Efficiency,Density (kg/m3)\n"
           "12x6,15,6000,8,0.5,1.2\n12x6,900,6000,1e8,1e-300,1e-10\n"
        << false
        << QStringList{
               "stand.csv:3: the row's airspeed, power or efficiency comes out "
               "beyond the largest number"};
    QString many = "Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n";
    for (int k = 0; k < 1048576; ++k) {
        many += "15,6000,8,0.3\n";
    }
    QTest::newRow("more points than a sheet holds")
        << many << true
        << QStringList{
               "stand.csv:1048577: more measured points than a catalogue sheet "
               "holds (1048575)"};
    // Common number parsers such as strtod accept "nan", so it needs a refusal of its own.
    // Comparisons with NaN are false, and range checks could let it through.
    QTest::newRow("not-a-number text")
        << "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n12x6,nan,6000,8,0.3\n"
        << false << QStringList{":2: column \"Airspeed (m/s)\": \"nan\" is not a number"};
    // The optical column is all 0, which leaves the electrical speed. Without the pole count that
    // cannot be converted to shaft speed, so the file is refused.
    QTest::newRow("electrical speed without poles")
        << "Propeller,Airspeed (m/s),Motor Optical Speed (RPM),Motor Electrical Speed (RPM),"
           "Thrust (N),Torque (N·m)\n12x6,15,0,42000,8,0.3\n"
        << false
        << QStringList{":1: column \"Motor Electrical Speed (RPM)\" is the only rotation",
                       "give poles P, the motor's magnet poles"};
    // A shaft power column is enough for forward flight, see window_shows_measurement_data(), but
    // a static test must have torque.
    QTest::newRow("static test without torque")
        << "Propeller,RPM,Thrust (N),Shaft power (W)\n12x6,6000,8,190\n12x6,7000,11,300\n"
        << false
        << QStringList{
               ":1: no torque column: a static test needs a torque column to give the "
               "shaft power",
               "torque", "N·m"};
    // At airspeed 0 the efficiency is 0 and thrust times airspeed is 0 too, so the power cannot be
    // worked out from them. The static row therefore needs a torque reading.
    QTest::newRow("static rows only, no torque")
        << "Propeller,Airspeed (m/s),RPM,Thrust (N),Efficiency\n12x6,0,6000,8,0\n"
        << false << QStringList{":1: no torque column: a static test needs a torque column"};
    QTest::newRow("static torque of both signs")
        << "Propeller,RPM,Thrust (N),Torque (N·m)\n12x6,5000,6,-0.2\n12x6,6000,8,0.3\n"
           "12x6,7000,11,-0.4\n12x6,0,0,0.01\n"
        << false
        << QStringList{
               ":3: the torque of the static rows has both signs (positive on line 3, "
               "negative on lines 2, 4)"};
    QTest::newRow("label without size")
        << "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\nmy prop,15,6000,8,0.3\n"
        << false << QStringList{":2: column \"Propeller\": \"my prop\" does not give"};
    QTest::newRow("no propeller") << "Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n15,6000,8,0.3\n"
                                  << false
                                  << QStringList{":1: no propeller column",
                                                 "or give diameter and pitch"};
    // Air density needs temperature and pressure together. One without the other is an error, with
    // no silent return to the reference density.
    QTest::newRow("temperature without pressure")
        << "Airspeed (m/s),RPM,Thrust (N),Torque (N·m),Temperature (°C)\n15,6000,8,0.3,15\n"
        << true << QStringList{":1: no air pressure column", "hPa"};
    QTest::newRow("extra fields")
        << "Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n15,6000,8,0.3,1,2\n"
        << true << QStringList{":2: 6 fields where the header has 4"};
    QTest::newRow("empty file") << "" << true << QStringList{"stand.csv:1: the file is empty"};
}

// Every row must end in a CatalogueError. Another type of exception is not caught here and would
// not count as the expected error.
void tst_stand_csv::errors() {
    QFETCH(QString, csv);
    QFETCH(bool, with_size);
    QFETCH(QStringList, message_parts);
    StandOptions options;
    // Gives the size for files without a propeller column, so that the row reaches the error it is
    // meant to test and does not stop at the missing propeller.
    if (with_size) {
        options.diameter = 12;
        options.pitch = "6";
    }
    try {
        read(csv.toStdString(), options);
        QFAIL("no error");
    } catch (const CatalogueError& error) {
        // The messages are UTF-8 and some expected parts contain characters such as "·", so the
        // text has to be decoded before the search.
        const QString message = QString::fromUtf8(error.what());
        for (const QString& part : message_parts) {
            QVERIFY2(message.contains(part), qPrintable(message));
        }
    }
}

// Runs the tests without creating an application object. None of them needs an event loop or a
// window: "the window" here means its calculation, called directly.
QTEST_APPLESS_MAIN(tst_stand_csv)
#include "tst_stand_csv.moc"
