// Reading design inputs as numbers: which texts are numbers, correct rounding of long and
// extreme digit strings, and independence from the process locale.

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "core/design_number.h"
#include "core/errors.h"

using quorrin::read_design_number;

namespace {

double read(const QString& text) {
    return read_design_number(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

// Bit-for-bit equality, so that 0 and -0, or two neighbouring doubles, are told apart.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QString repeated(char c, int n) {
    return QString(n, QLatin1Char(c));
}

// Exact decimal expansions, made with python3's decimal module (2**-1075 and
// int(sys.float_info.max) + 2**970): the first is half the smallest subnormal, the second
// lies exactly halfway between the largest double and 2**1024.
const char* const half_smallest_subnormal_digits =  // after "0." and 323 zeros
    "2470328229206232720882843964341106861825299013071623822127928412503377536351043759326499"
    "1818081799618989828234772285886546332835517796989819938739800539093906315035659515570226"
    "3922908583924491051844359318028499365361525003193704576782492193656236698636584807570015"
    "8576926990370631192827955855133292783433840935197801553124659726357957462276646527282722"
    "0056374006485499977096599470454020828166226237857393450736339007967761930577506740176324"
    "6736009689513405355374585166611342237666786041621596804619144672918403005300575308490487"
    "6539171138659164623952491262365388187963623937328042389101867234849766823508986338858792"
    "5628302755995657524455507255189313690836254779186948667994968324049705821028513185451396"
    "213837722826145437693412532098591327667236328125";
const char* const halfway_above_max_digits =
    "1797693134862315807937289714053034150799341327100378269361737789804449682927647509466490"
    "1797758720709633028641669288791094655554785194040263065748867150582068190890200070838367"
    "6273854845817711531764475730270069855571366959622842914819860834936475292719074168444365"
    "510704342711559699508093042880177904174497792";
const char* const max_digits =
    "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895"
    "5863276687817154045895351438246423432132688946418276846754670353751698604991057655128207"
    "6245490090389328944075868508455133942304583236903222948165808559332123348274797826204144"
    "723168738177180919299881250404026184124858368";

}  // namespace

class tst_design_number : public QObject {
    Q_OBJECT

  private slots:
    void numbers_data();
    void numbers();
    void not_numbers_data();
    void not_numbers();
    void reads_the_same_under_a_decimal_comma_locale();
};

void tst_design_number::numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double max = std::numeric_limits<double>::max();
    constexpr double smallest = std::numeric_limits<double>::denorm_min();
    const QString subnormal_zeros = QStringLiteral("0.") + repeated('0', 323);

    QTest::newRow("initial thrust") << "1" << 1.0;
    QTest::newRow("initial velocity") << "25" << 25.0;
    QTest::newRow("initial density") << "1.225" << 1.225;
    QTest::newRow("point last") << "5." << 5.0;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("zero") << "0" << 0.0;
    QTest::newRow("leading zeros") << "007.250" << 7.25;
    QTest::newRow("nearest double") << "0.1" << 0.1;
    QTest::newRow("final line feed") << "25\n" << 25.0;
    QTest::newRow("point and final line feed") << "5.\n" << 5.0;

    // Decimal digits of other scripts count by their digit value.
    QTest::newRow("Arabic-Indic") << QString::fromUtf8("١.٥") << 1.5;
    QTest::newRow("Arabic-Indic density") << QString::fromUtf8("١.٢٢٥") << 1.225;
    QTest::newRow("extended Arabic-Indic") << QString::fromUtf8("۲۵") << 25.0;
    QTest::newRow("Devanagari") << QString::fromUtf8("१२.७५") << 12.75;
    QTest::newRow("fullwidth") << QString::fromUtf8("１２.５") << 12.5;
    QTest::newRow("mixed scripts") << QString::fromUtf8("1٢3") << 123.0;
    // U+1D7CF, U+1D7D0: outside the basic plane, two UTF-16 units each.
    QTest::newRow("mathematical bold, surrogate pairs") << QString::fromUtf8("𝟏𝟐.𝟓") << 12.5;
    QTest::newRow("Arabic-Indic with final line feed") << QString::fromUtf8("٢٥\n") << 25.0;

    // Too large and too small are numbers, not errors.
    QTest::newRow("401 digits") << QStringLiteral("1") + repeated('0', 400) << inf;
    QTest::newRow("largest double, all digits") << QString::fromLatin1(max_digits) << max;
    QTest::newRow("halfway above the largest, rounds to even: inf")
        << QString::fromLatin1(halfway_above_max_digits) << inf;
    QString just_below = QString::fromLatin1(halfway_above_max_digits);
    just_below.back() = QLatin1Char('1');
    QTest::newRow("just below halfway above the largest") << just_below << max;
    QTest::newRow("401 zeros then a one") << QStringLiteral("0.") + repeated('0', 400) + "1" << 0.0;
    QTest::newRow("smallest subnormal") << subnormal_zeros + "49406564584124654" << smallest;
    QTest::newRow("subnormal") << QStringLiteral("0.") + repeated('0', 309) + "1" << 1e-310;
    QTest::newRow("half the smallest subnormal, rounds to even: 0")
        << subnormal_zeros + QString::fromLatin1(half_smallest_subnormal_digits) << 0.0;
    QTest::newRow("just above half the smallest subnormal")
        << subnormal_zeros + QString::fromLatin1(half_smallest_subnormal_digits) +
               repeated('0', 2000) + "1"
        << smallest;

    // 1 + 2**-53 exactly is halfway between 1 and the next double; a one thousands of
    // digits further on decides the rounding.
    const QString halfway_above_one =
        QStringLiteral("1.00000000000000011102230246251565404236316680908203125");
    QTest::newRow("halfway above one, rounds to even") << halfway_above_one << 1.0;
    QTest::newRow("a digit 3000 places after halfway")
        << halfway_above_one + repeated('0', 3000) + "1" << std::nextafter(1.0, 2.0);
    QTest::newRow("3000 leading zeros") << repeated('0', 3000) + "1.5" << 1.5;
}

void tst_design_number::numbers() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double value = read(text);
    QVERIFY2(same_bits(value, expected), qPrintable(QStringLiteral("read %1, expected %2")
                                                        .arg(value, 0, 'g', 17)
                                                        .arg(expected, 0, 'g', 17)));
}

void tst_design_number::not_numbers_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("lone point") << ".";
    QTest::newRow("lone point, line feed") << ".\n";
    QTest::newRow("lone line feed") << "\n";
    QTest::newRow("two line feeds") << "\n\n";
    QTest::newRow("digit, two line feeds") << "1\n\n";
    QTest::newRow("line feed first") << "\n1";
    QTest::newRow("line feed inside") << "1\n2";
    QTest::newRow("carriage return") << "1\r\n";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("two points together") << "1..";
    QTest::newRow("minus") << "-1";
    QTest::newRow("plus") << "+1";
    QTest::newRow("exponent") << "1e3";
    QTest::newRow("leading blank") << " 1";
    QTest::newRow("trailing blank") << "1 ";
    QTest::newRow("decimal comma") << "1,5";
    QTest::newRow("hexadecimal") << "0x10";
    QTest::newRow("inf") << "inf";
    QTest::newRow("nan") << "nan";
    QTest::newRow("letters") << "abc";
    QTest::newRow("Arabic decimal separator") << QString::fromUtf8("١٫٥");
    // Digit values without being decimal digits (categories No and Nl).
    QTest::newRow("superscript two") << QString::fromUtf8("²");
    QTest::newRow("circled one") << QString::fromUtf8("①");
    QTest::newRow("Roman numeral") << QString::fromUtf8("Ⅻ");
    QTest::newRow("lone high surrogate") << QString(QChar(0xD835)) + "1";
    QTest::newRow("lone low surrogate") << "1" + QString(QChar(0xDFCF));
}

void tst_design_number::not_numbers() {
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(quorrin::ValueError, read(text));
}

void tst_design_number::reads_the_same_under_a_decimal_comma_locale() {
    // The application object has set the process locale from the environment; a user
    // with a German environment gets a comma as the decimal separator for strtod.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* const name = "de_DE.UTF-8";
    QTemporaryDir compiled;
    bool set = std::setlocale(LC_NUMERIC, name) != nullptr;
    if (!set && compiled.isValid()) {
        // Not installed: compile it into a private directory from the locale sources.
        const int rc =
            QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", compiled.filePath(name)});
        Q_UNUSED(rc);  // localedef reports warnings through its exit code too
        qputenv("LOCPATH", QFile::encodeName(compiled.path()));
        set = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    if (!set) {
        qunsetenv("LOCPATH");
        QSKIP("no German locale available (neither installed nor compilable with localedef)");
    }

    double plain = 0;
    double value = 0;
    double point_first = 0;
    std::string decimal_point;
    {
        // Put the locale back however the reads end.
        struct Restore {
            const std::string& saved;
            ~Restore() {
                std::setlocale(LC_NUMERIC, saved.c_str());
                qunsetenv("LOCPATH");
            }
        } restore{saved};
        decimal_point = std::localeconv()->decimal_point;
        plain = std::strtod("1.5", nullptr);
        value = read(QStringLiteral("1.5"));
        point_first = read(QStringLiteral(".5"));
    }

    // The trap is real under this locale ...
    QCOMPARE(decimal_point, std::string(","));
    QCOMPARE(plain, 1.0);
    // ... and the design input does not fall into it.
    QCOMPARE(value, 1.5);
    QCOMPARE(point_first, 0.5);
}

QTEST_GUILESS_MAIN(tst_design_number)
#include "tst_design_number.moc"
