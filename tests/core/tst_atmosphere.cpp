// The standard atmosphere against the figures of the standard's own table, and the
// density at an actual temperature.

#include <cmath>
#include <limits>
#include <stdexcept>

#include <QtTest>

#include "core/atmosphere.h"

using namespace quorrin;

// Compares two density functions with figures from the standard atmosphere's table and checks how
// they refuse input outside their range. Each test runs once per row of its matching data method,
// which QtTest calls first. The standard table tests altitude alone, the second test adds an
// actual temperature, and the third expects exceptions whose type tells an altitude fault from a
// temperature fault.
class tst_atmosphere : public QObject {
    Q_OBJECT

  private slots:
    void standard_table_data();
    void standard_table();
    void actual_temperature_data();
    void actual_temperature();
    void outside_the_model_data();
    void outside_the_model();
};

void tst_atmosphere::standard_table_data() {
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("density");
    QTest::addColumn<double>("tolerance");  // half a unit of the table's last digit
    QTest::newRow("sea level") << 0.0 << 1.2250 << 0.00005;
    QTest::newRow("1,000 m") << 1000.0 << 1.1116 << 0.00005;
    QTest::newRow("5,000 m") << 5000.0 << 0.7361 << 0.00005;
    QTest::newRow("tropopause") << 11000.0 << 0.3639 << 0.00005;
    // One millimetre above the row before, so a formula change at 11,000 m must join without a
    // jump.
    QTest::newRow("just above the tropopause") << 11000.001 << 0.3639 << 0.00005;
    QTest::newRow("20,000 m") << 20000.0 << 0.08803 << 0.000005;
}

void tst_atmosphere::standard_table() {
    QFETCH(double, altitude);
    QFETCH(double, density);
    QFETCH(double, tolerance);
    const double rho = isa_density(altitude);
    QVERIFY2(std::abs(rho - density) <= tolerance, qPrintable(QString::number(rho, 'g', 17)));
}

void tst_atmosphere::actual_temperature_data() {
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<double>("pressure");  // the standard's table, Pa, six digits
    QTest::newRow("standard day at sea level") << 0.0 << 15.0 << 101325.0;
    QTest::newRow("hot day at 1,000 m") << 1000.0 << 30.0 << 89874.6;
    QTest::newRow("cold day at 5,000 m") << 5000.0 << -40.0 << 54019.9;
    QTest::newRow("warm stratosphere") << 15000.0 << -40.0 << 12044.6;
}

void tst_atmosphere::actual_temperature() {
    QFETCH(double, altitude);
    QFETCH(double, celsius);
    QFETCH(double, pressure);
    // Ideal gas law: the pressure stays that of the standard altitude, and the temperature given
    // replaces the standard one. At sea level and 15 °C this is 101325 / (287.05287 * 288.15),
    // about 1.2250.
    const double expected = pressure / (287.05287 * (celsius + 273.15));
    const double rho = density_at_temperature(altitude, celsius);
    // The limit is relative because the pressures are rounded to six digits: half a unit in 101325
    // is already 4.9e-6 of the value.
    QVERIFY2(std::abs(rho / expected - 1) < 5e-6, qPrintable(QString::number(rho, 'g', 17)));
}

void tst_atmosphere::outside_the_model_data() {
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<bool>("altitude_fault");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("below sea level") << -0.5 << 15.0 << true;
    QTest::newRow("above 20 km") << 20000.5 << 15.0 << true;
    // NaN compares false with both bounds, so a plain test for too low or too high would let it
    // through.
    QTest::newRow("altitude not a number") << nan << 15.0 << true;
    // Here the absolute temperature is exactly zero, which the gas law would divide by.
    QTest::newRow("absolute zero") << 0.0 << -273.15 << false;
    QTest::newRow("colder than absolute zero") << 0.0 << -300.0 << false;
    QTest::newRow("temperature not a number") << 0.0 << nan << false;
}

void tst_atmosphere::outside_the_model() {
    QFETCH(double, altitude);
    QFETCH(double, celsius);
    QFETCH(bool, altitude_fault);
    if (altitude_fault) {
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, isa_density(altitude));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, density_at_temperature(altitude, celsius));
    } else {
        // These rows use altitude 0, which is valid, so the exception can come from the
        // temperature alone.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, density_at_temperature(altitude, celsius));
    }
}

QTEST_APPLESS_MAIN(tst_atmosphere)
#include "tst_atmosphere.moc"
