// The data checks on crafted tables: each warning where it belongs and nowhere else, its
// figures, the per-propeller lists the ranking shows, and what stays quiet (too few others,
// another source, runs that agree, the same name with other points).

#include <QtTest>
#include <string>
#include <vector>

#include "coefficient_tables.h"
#include "core/catalogue/checks/data_checks.h"

using namespace quorrin;
using coeff::band;
using coeff::Propeller;

namespace {

// A 10-inch propeller measured at 5000 RPM (n = 83.3/s) up to J = top: its largest
// airspeed is top n D, 21.2 m/s for top = 1.
Propeller measured_to(double top) {
    return {10.0, "6", band(5000, 0.12, 0.1, 0.05, {0.2, 0.5 * top, top}), {}};
}

std::vector<std::string> kinds_of(const std::vector<DataWarning>& warnings, std::size_t p) {
    std::vector<std::string> out;
    for (const DataWarning& w : warnings) {
        if (w.propeller == p) {
            out.emplace_back(w.kind);
        }
    }
    return out;
}

// Eleven propellers measured to J from 0.90 to 1.00, and one more to J = top.
PropTables with_one_more(double top, std::size_t ordinary = 11) {
    std::vector<Propeller> props;
    for (std::size_t i = 0; i < ordinary; ++i) {
        props.push_back(measured_to(0.9 + 0.01 * static_cast<double>(i)));
    }
    props.push_back(measured_to(top));
    return coeff::tables(props);
}

}  // namespace

class tst_data_checks : public QObject {
    Q_OBJECT

  private slots:
    void doubtful_airspeed_data();
    void doubtful_airspeed();
    void runs_disagree_data();
    void runs_disagree();
    void duplicate_propeller();
    void doubtful_size_and_the_lists();
};

void tst_data_checks::doubtful_airspeed_data() {
    QTest::addColumn<double>("top");
    QTest::addColumn<int>("ordinary");
    QTest::addColumn<bool>("own_source");  // the fast one from a source of its own
    QTest::addColumn<bool>("doubtful");
    // The others' largest airspeeds run from 0.90 to 1.00 (in J at one speed), their 95th
    // percentile 0.995: above 1.5 times that is doubtful.
    QTest::newRow("twice the others") << 2.0 << 11 << false << true;
    QTest::newRow("just above 1.5 times") << 1.5 * 0.995 * 1.001 << 11 << false << true;
    QTest::newRow("just below 1.5 times") << 1.5 * 0.995 * 0.999 << 11 << false << false;
    QTest::newRow("nine others only") << 2.0 << 9 << false << false;
    QTest::newRow("ten others") << 2.0 << 10 << false << true;
    QTest::newRow("a source of its own") << 2.0 << 11 << true << false;
}

void tst_data_checks::doubtful_airspeed() {
    QFETCH(double, top);
    QFETCH(int, ordinary);
    QFETCH(bool, own_source);
    QFETCH(bool, doubtful);
    PropTables tables = with_one_more(top, static_cast<std::size_t>(ordinary));
    const std::size_t fast = static_cast<std::size_t>(ordinary);
    if (own_source) {
        tables.SOURCE.assign(fast + 1, "UIUC propeller data, measured (run files of raw)");
        tables.SOURCE[fast] = "test-stand export, measured (fast.csv)";
    }
    const std::vector<DataWarning> warnings = data_warnings(tables, {});
    for (std::size_t p = 0; p < fast; ++p) {
        QVERIFY(kinds_of(warnings, p).empty());
    }
    QCOMPARE(kinds_of(warnings, fast),
             doubtful ? std::vector<std::string>{"doubtful-airspeed"} : std::vector<std::string>{});
    if (doubtful) {
        const DataWarning& w = warnings.front();
        QCOMPARE(w.sheet, std::string("V"));
        // Its largest airspeed is its last point row.
        QCOMPARE(w.row, 3 * fast + 3 + 1);
        QCOMPARE(w.first_row, 3 * fast + 1);
        QCOMPARE(w.last_row, 3 * fast + 3);
        const std::string others = std::to_string(fast) + " other propellers";
        QVERIFY2(w.what.find(others) != std::string::npos, w.what.c_str());
        QVERIFY2(w.what.find("of the catalogue") == std::string::npos || !own_source,
                 w.what.c_str());
    }
}

void tst_data_checks::runs_disagree_data() {
    QTest::addColumn<double>("second_rpm");
    QTest::addColumn<double>("scale");  // the second run's CT over the first's
    QTest::addColumn<bool>("disagree");
    QTest::addColumn<QString>("figures");  // apart by the difference over the larger CT
    QTest::newRow("8 % below") << 5010.0 << 0.92 << true
                               << "CT 0.0750 and 0.0690 at J 0.450, 8.0 %";
    QTest::newRow("8 % above") << 5010.0 << 1.08 << true
                               << "CT 0.0750 and 0.0810 at J 0.450, 7.4 %";
    QTest::newRow("3 % apart") << 5010.0 << 0.97 << false << "";
    // 5200 RPM is another speed band (4 % above 5000): runs of two bands are not compared.
    QTest::newRow("another band") << 5200.0 << 0.92 << false << "";
}

void tst_data_checks::runs_disagree() {
    QFETCH(double, second_rpm);
    QFETCH(double, scale);
    QFETCH(bool, disagree);
    QFETCH(QString, figures);
    // Two runs sharing J 0.3 to 0.6; at J 0.45 the first gives CT 0.075.
    const Propeller prop{10.0,
                         "6",
                         band(5000, 0.12, 0.1, 0.05, {0.2, 0.4, 0.6}) +
                             band(second_rpm, 0.12 * scale, 0.1 * scale, 0.05, {0.3, 0.5, 0.7}),
                         {}};
    const std::vector<DataWarning> warnings = data_warnings(coeff::tables({prop}), {});
    QCOMPARE(kinds_of(warnings, 0),
             disagree ? std::vector<std::string>{"runs-disagree"} : std::vector<std::string>{});
    if (disagree) {
        const DataWarning& w = warnings.front();
        QCOMPARE(w.first_row, std::size_t(1));
        QCOMPARE(w.last_row, std::size_t(6));
        QVERIFY2(w.what.find(figures.toStdString() + " apart") != std::string::npos,
                 w.what.c_str());
    }
}

void tst_data_checks::duplicate_propeller() {
    const Propeller a = measured_to(1.0);
    Propeller other = a;
    other.points[1].CT = 0.071;
    const PropTables tables = coeff::tables({a, a, other, a});
    // Propellers 1, 2 and 4 alike, 3 has other points; 1 and 2 under one name, 3 and 4 too.
    const std::vector<DataWarning> warnings =
        data_warnings(tables, {"10 X 6 a", "10 X 6 a", "10 X 6 b", "10 X 6 b"});
    QCOMPARE(warnings.size(), std::size_t(1));
    QCOMPARE(warnings[0].propeller, std::size_t(1));
    QCOMPARE(std::string(warnings[0].kind), std::string("duplicate-propeller"));
    QVERIFY2(warnings[0].what.find("the same 3 points (point rows 4 to 6) as propeller 1") !=
                 std::string::npos,
             warnings[0].what.c_str());
    // Without names the duplicate check is not made.
    QVERIFY(data_warnings(tables, {}).empty());
}

void tst_data_checks::doubtful_size_and_the_lists() {
    Propeller small = measured_to(1.0);
    small.diameter = 0.5;
    const Propeller a = measured_to(1.0);
    Propeller disagreeing{10.0,
                          "6",
                          band(5000, 0.12, 0.1, 0.05, {0.2, 0.4, 0.6}) +
                              band(5010, 0.12 * 0.9, 0.1 * 0.9, 0.05, {0.3, 0.5, 0.7}),
                          {}};
    const PropTables tables = coeff::tables({small, a, disagreeing, disagreeing});
    const std::vector<std::string> names{"0.5 X 6", "10 X 6", "10 X 6 d", "10 X 6 d"};
    const auto lists = propeller_warnings(tables, names);
    QCOMPARE(lists.size(), std::size_t(4));
    QCOMPARE(lists[0], std::vector<std::string>{"doubtful-size"});
    QVERIFY(lists[1].empty());
    QCOMPARE(lists[2], std::vector<std::string>{"runs-disagree"});
    QCOMPARE(lists[3], (std::vector<std::string>{"runs-disagree", "duplicate-propeller"}));
    const std::vector<DataWarning> warnings = data_warnings(tables, names);
    QCOMPARE(warnings.front().message.substr(0, 42),
             std::string("sheet \"DIAMETER\", row 2: propeller 1 (\"0.5"));
}

QTEST_GUILESS_MAIN(tst_data_checks)
#include "tst_data_checks.moc"
