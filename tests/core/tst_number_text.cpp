// Rounding to three decimals and the texts that the output fields show.

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <QtTest>

#include "core/number_text.h"

using quorrin::double_text;
using quorrin::plural;
using quorrin::round3;
using quorrin::round_to_decimals;
using quorrin::round_to_significant;
using quorrin::whole_text;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Compares representations because == would accept 0.0 for -0.0 and never match NaN with itself.
// NaNs can differ in sign and payload, so the slots test for NaN before they call this.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// QtTest runs each slot that has a _data partner once per row of the table the partner fills. The
// column names and types there must match the QFETCH lines of the slot. Only
// double_texts_read_back has no table and draws its own input.
class tst_number_text : public QObject {
    Q_OBJECT

  private slots:
    void rounds_to_three_decimals_data();
    void rounds_to_three_decimals();
    void double_texts_data();
    void double_texts();
    void double_texts_read_back();
    void whole_texts_data();
    void whole_texts();
    void rounds_for_people_data();
    void rounds_for_people();
    void plurals_data();
    void plurals();
};

void tst_number_text::rounds_to_three_decimals_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");

    // Halves are exact only for binary fractions: 0.0625 * 1000 is exactly 62.5.
    QTest::newRow("half down to even") << 0.0625 << 0.062;
    // 187.5 lies midway between 187 and 188 and goes to the even 188, while 62.5 above goes down
    // to 62. Together the two rows rule out both always-up and always-down rounding of halves.
    QTest::newRow("half up to even") << 0.1875 << 0.188;
    QTest::newRow("negative half to even") << -0.0625 << -0.062;
    // 1.0005 has no exact double, but its product with 1000 rounds to the tie 1000.5, which goes
    // to the even 1000.
    QTest::newRow("product is a half, to even") << 1.0005 << 1.0;  // 1000.5 exactly
    QTest::newRow("ordinary") << 12.34567 << 12.346;
    QTest::newRow("already short") << 72.0 << 72.0;
    // -0.4 rounds to a zero that stays negative; only the bitwise comparison can tell it from 0.0.
    QTest::newRow("tiny negative keeps its sign") << -0.0004 << -0.0;
    QTest::newRow("nan") << not_a_number << not_a_number;
    QTest::newRow("inf") << inf << inf;
    QTest::newRow("-inf") << -inf << -inf;
    // 1e309 is above the largest double, about 1.8e308, so infinity is the expected result here,
    // not the unchanged input.
    QTest::newRow("times 1000 overflows") << 1e306 << inf;
}

void tst_number_text::rounds_to_three_decimals() {
    QFETCH(double, x);
    QFETCH(double, expected);
    const double r = round3(x);
    if (std::isnan(expected)) {
        QVERIFY(std::isnan(r));
    } else {
        // 17 significant digits tell any two doubles apart, so a failure shows even a difference
        // in the last bit.
        QVERIFY2(same_bits(r, expected), qPrintable(QString::number(r, 'g', 17)));
    }
}

void tst_number_text::double_texts_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");

    QTest::newRow("72.5") << 72.5 << "72.5";
    QTest::newRow("whole gets .0") << 7.0 << "7.0";
    QTest::newRow("72.0") << 72.0 << "72.0";
    QTest::newRow("0.12") << 0.12 << "0.12";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    QTest::newRow("negative") << -3.25 << "-3.25";
    // This is 0.1 + 0.2, one of the doubles that need all 17 digits. A text cut to fewer would
    // read back as another number.
    QTest::newRow("shortest, not three decimals") << 0.30000000000000004 << "0.30000000000000004";
    QTest::newRow("rounded output") << 0.427 << "0.427";
    QTest::newRow("1e16 positional") << 1e16 << "10000000000000000.0";
    // 23 exact digits are shorter than a one and 23 zeros, and read back the same.
    QTest::newRow("1e23, shortest is exact") << 1e23 << "99999999999999991611392.0";
    QTest::newRow("1e-7 positional") << 1e-7 << "0.0000001";
    QTest::newRow("no grouping") << 1234567.5 << "1234567.5";
    // As long as 17976931348623157 and 292 zeros; of equal lengths the nearer text wins.
    QTest::newRow("largest, exact digits")
        << std::numeric_limits<double>::max()
        << QStringLiteral(
               "1797693134862315708145274237317043567980705675258449965989174768031572607800285387"
               "6058955863276687817154045895351438246423432132688946418276846754670353751698604991"
               "0576551282076245490090389328944075868508455133942304583236903222948165808559332123"
               "348274797826204144723168738177180919299881250404026184124858368.0");
    // The value is about 4.9e-324, and the single digit 5 in the 324th decimal place is enough to
    // read it back.
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min()
                                        << QStringLiteral("0.") + QString(323, '0') + "5";
    QTest::newRow("nan") << not_a_number << "nan";
    // The sign bit of a NaN must not show in the text, unlike the signs of zero and infinity.
    QTest::newRow("negative nan") << -not_a_number << "nan";
    QTest::newRow("inf") << inf << "inf";
    QTest::newRow("-inf") << -inf << "-inf";
}

void tst_number_text::double_texts() {
    QFETCH(double, x);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(double_text(x)), expected);
}

void tst_number_text::double_texts_read_back() {
    // Shortest means nothing unless it round-trips: every text reads back as its double,
    // bit for bit, over random bit patterns (all magnitudes, subnormals included).
    std::mt19937_64 bits(20240611);
    for (int k = 0; k < 5000; ++k) {
        const double x = std::bit_cast<double>(bits());
        // Random bits with all exponent bits set, about one pattern in 2048, are infinities or
        // NaNs, whose texts have no decimal point.
        if (!std::isfinite(x)) {
            continue;
        }
        const std::string text = double_text(x);
        // Holds for all magnitudes: no exponent, and a point even in whole values.
        QVERIFY2(text.find('e') == std::string::npos && text.find('.') != std::string::npos,
                 text.c_str());
        QVERIFY2(same_bits(std::strtod(text.c_str(), nullptr), x), text.c_str());
    }
}

void tst_number_text::whole_texts_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");

    QTest::newRow("75") << 75.0 << "75";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero is zero") << -0.0 << "0";
    QTest::newRow("negative") << -75.0 << "-75";
    QTest::newRow("1e20") << 1e20 << "100000000000000000000";
    // The digits must be those double_texts expects for 1e23, less the final ".0".
    QTest::newRow("1e23, as double_text") << 1e23 << "99999999999999991611392";
    QTest::newRow("nan") << not_a_number << "nan";
    QTest::newRow("inf") << inf << "inf";
    QTest::newRow("-inf") << -inf << "-inf";
    // A value with a fraction keeps it; whole_text does not round to the nearest whole number.
    QTest::newRow("not whole after all") << 75.5 << "75.5";
}

void tst_number_text::whole_texts() {
    QFETCH(double, x);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(whole_text(x)), expected);
}

// Rounding for people: the double nearest to the rounded decimal, so that its shortest text
// is the rounded one.
void tst_number_text::rounds_for_people_data() {
    QTest::addColumn<double>("x");
    // Chooses the function under test: true calls round_to_significant, false round_to_decimals.
    // The digits column is the count for either one.
    QTest::addColumn<bool>("significant");  // else decimals
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("expected");

    QTest::newRow("standard atmosphere density") << 1.058067258066508 << true << 4 << 1.058;
    QTest::newRow("already four digits") << 1.225 << true << 4 << 1.225;
    QTest::newRow("fewer digits stay") << 1.2 << true << 4 << 1.2;
    // Four digits of 0.99996 round to 1.000, so the carry moves the leading digit one place up.
    QTest::newRow("rounds up across a digit") << 0.99996 << true << 4 << 1.0;
    QTest::newRow("small density") << 0.0889125 << true << 4 << 0.08891;
    // Significant digits can end left of the point: 123456 keeps 1235 and fills up with zeros.
    QTest::newRow("large value") << 123456.0 << true << 4 << 123500.0;
    QTest::newRow("negative") << -1.23456 << true << 3 << -1.23;
    QTest::newRow("zero, significant") << 0.0 << true << 4 << 0.0;
    // 17 digits already identify a double, so a request for 40 must give back 0.1 itself.
    QTest::newRow("digits clamped to 17") << 0.1 << true << 40 << 0.1;
    QTest::newRow("nan, significant") << not_a_number << true << 4 << not_a_number;
    QTest::newRow("inf, significant") << inf << true << 4 << inf;
    QTest::newRow("airspeed") << 161.7671 << false << 2 << 161.77;
    QTest::newRow("airspeed up") << 2.3175 << false << 2 << 2.32;
    // Scaling first would go wrong here: 2.675 * 100 rounds to exactly 267.5 and would end as
    // 2.68. The expected 2.67 needs the exact binary value to be rounded.
    QTest::newRow("binary just below the half") << 2.675 << false << 2 << 2.67;  // 2.67499...
    QTest::newRow("exact half to even") << 0.125 << false << 2 << 0.12;
    QTest::newRow("whole stays") << 10.0 << false << 2 << 10.0;
    QTest::newRow("to whole") << 2.5 << false << 0 << 2.0;  // the exact half, to even
    QTest::newRow("negative, decimals") << -0.004 << false << 2 << -0.0;
    // A double this large is a whole number, so there are no decimals to round off.
    QTest::newRow("beyond 1e15 unchanged") << 1e300 << false << 2 << 1e300;
    QTest::newRow("inf, decimals") << -inf << false << 2 << -inf;
}

void tst_number_text::rounds_for_people() {
    QFETCH(double, x);
    QFETCH(bool, significant);
    QFETCH(int, digits);
    QFETCH(double, expected);
    const double r = significant ? round_to_significant(x, digits) : round_to_decimals(x, digits);
    if (std::isnan(expected)) {
        QVERIFY(std::isnan(r));
    } else {
        QVERIFY2(same_bits(r, expected), qPrintable(QString::number(r, 'g', 17)));
    }
}

void tst_number_text::plurals_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << 0 << "0 propellers";
    QTest::newRow("one") << 1 << "1 propeller";
    QTest::newRow("two") << 2 << "2 propellers";
    // Eleven ends in the digit one but takes the plural; only a count of exactly 1 is singular.
    QTest::newRow("eleven") << 11 << "11 propellers";
}

void tst_number_text::plurals() {
    QFETCH(int, n);
    QFETCH(QString, expected);
    // The column holds int, and a negative n would wrap to a huge count in this cast, so the rows
    // stay at zero or above.
    QCOMPARE(QString::fromStdString(plural(static_cast<std::size_t>(n), "propeller", "propellers")),
             expected);
}

QTEST_GUILESS_MAIN(tst_number_text)
#include "tst_number_text.moc"
