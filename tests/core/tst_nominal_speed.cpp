// The nominal-speed bands the importers group their points by and the check relies on,
// and the point-row count every reader of the point tables uses.

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include <QtTest>

#include "core/catalogue/nominal_speed.h"
#include "core/catalogue/prop_tables.h"

using namespace quorrin;

using Rpms = std::vector<double>;
Q_DECLARE_METATYPE(Rpms)

class tst_nominal_speed : public QObject {
    Q_OBJECT

  private slots:
    void band_end_data();
    void band_end();
    void bands_tile_the_rows();
    void point_rows_data();
    void point_rows();
};

void tst_nominal_speed::band_end_data() {
    QTest::addColumn<Rpms>("rpm");
    QTest::addColumn<qulonglong>("first");
    QTest::addColumn<qulonglong>("end");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("no rows") << Rpms{} << 0ull << 0ull;
    QTest::newRow("first past the end") << Rpms{1000} << 3ull << 3ull;
    QTest::newRow("one row") << Rpms{1000} << 0ull << 1ull;
    QTest::newRow("equal speeds") << Rpms{1000, 1000, 1000} << 0ull << 3ull;
    // 2.5 % of 1000 is 25: 1025 is the last speed within, however the factor is formed.
    QTest::newRow("band edge is within") << Rpms{1000, 1025, 1026} << 0ull << 2ull;
    QTest::newRow("just past the edge")
        << Rpms{1000, std::nextafter(1025.0, 2000.0)} << 0ull << 1ull;
    // The band is measured from the row that opens it, not from the previous row.
    QTest::newRow("no chaining") << Rpms{1000, 1020, 1040} << 0ull << 2ull;
    QTest::newRow("from a later row") << Rpms{1000, 1020, 1040, 1060, 1070} << 2ull << 4ull;
    QTest::newRow("last row alone") << Rpms{1000, 2000} << 1ull << 2ull;
    QTest::newRow("not-a-number joins") << Rpms{1000, nan, 1010} << 0ull << 3ull;
}

void tst_nominal_speed::band_end() {
    QFETCH(Rpms, rpm);
    QFETCH(qulonglong, first);
    QFETCH(qulonglong, end);
    QCOMPARE(nominal_speed_band_end(rpm, first), end);
}

// Walking band by band covers every row once and opens a band exactly where a row lies
// beyond the band of the one that opened the previous band.
void tst_nominal_speed::bands_tile_the_rows() {
    const Rpms rpm{3000, 3010, 3074, 3076, 3150, 3160, 6000, 6100, 6200};
    std::vector<std::size_t> opened;
    for (std::size_t first = 0; first < rpm.size();) {
        opened.push_back(first);
        const std::size_t end = nominal_speed_band_end(rpm, first);
        QVERIFY(end > first);
        first = end;
    }
    QCOMPARE(opened, (std::vector<std::size_t>{0, 3, 5, 6, 8}));
    QVERIFY(within_nominal_speed(3000, 3074));
    QVERIFY(!within_nominal_speed(3000, 3076));
}

void tst_nominal_speed::point_rows_data() {
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("rpm");
    QTest::addColumn<int>("hp");
    QTest::addColumn<int>("eff");
    QTest::addColumn<int>("rows");
    QTest::newRow("empty") << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("equal") << 4 << 4 << 4 << 4 << 4;
    QTest::newRow("V longest") << 5 << 1 << 2 << 3 << 5;
    QTest::newRow("RPM longest") << 1 << 6 << 2 << 3 << 6;
    QTest::newRow("HP longest") << 1 << 2 << 7 << 3 << 7;
    QTest::newRow("EFF longest") << 1 << 2 << 3 << 8 << 8;
}

void tst_nominal_speed::point_rows() {
    QFETCH(int, v);
    QFETCH(int, rpm);
    QFETCH(int, hp);
    QFETCH(int, eff);
    QFETCH(int, rows);
    PropTables t;
    t.V.values.assign(static_cast<std::size_t>(v), 1.0);
    t.RPM.values.assign(static_cast<std::size_t>(rpm), 1.0);
    t.HP.values.assign(static_cast<std::size_t>(hp), 1.0);
    t.EFF.values.assign(static_cast<std::size_t>(eff), 1.0);
    t.STARTNUM.values.assign(9, 1.0);  // propeller tables do not count
    QCOMPARE(t.point_rows(), static_cast<std::size_t>(rows));
}

QTEST_APPLESS_MAIN(tst_nominal_speed)
#include "tst_nominal_speed.moc"
