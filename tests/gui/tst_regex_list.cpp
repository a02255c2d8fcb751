// The seven entry-kind patterns: one table per kind from admitted and refused texts, plus the
// matching rules every kind shares (other scripts' digits, the final line feed, the anchors).
#include <QTest>
#include <stdexcept>

#include "gui/widgets/regex_list.h"

using namespace quorrin;

namespace {

// Arabic-Indic digits one, two, zero.
const QString arabic_1 = QString(QChar(0x0661));
const QString arabic_2 = QString(QChar(0x0662));
const QString arabic_0 = QString(QChar(0x0660));

}  // namespace

// Qt Test runs the private slots as tests, but a slot whose name ends in _data only supplies rows
// for its namesake: patterns_data() feeds patterns(). add() sits outside the slots section, so it
// isn't run as a test.
class TestRegexList : public QObject {
    Q_OBJECT

  private:
    // The streamed values must follow the order and types of the columns declared in
    // patterns_data(). Prefixing the kind keeps row names distinct where kinds reuse a label, as
    // in "whole: empty" and "natural: empty".
    static void add(const char* kind, const char* row, const QString& text, bool admitted) {
        QTest::addRow("%s: %s", kind, row) << QString::fromLatin1(kind) << text << admitted;
    }

  private slots:
    void patterns_data();
    void patterns();
    void pattern_texts();
    void unknown_kind_is_refused();
    void number_grammar_agrees_with_the_patterns();
};

void TestRegexList::patterns_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("admitted");

    const char* k = "positive_decimal";
    // Digits and point are each optional in this pattern, so it limits which characters may appear
    // and in what order, without requiring a digit.
    add(k, "empty", "", true);
    add(k, "lone point", ".", true);
    add(k, "0", "0", true);
    add(k, "007", "007", true);
    add(k, "12.", "12.", true);
    add(k, ".5", ".5", true);
    add(k, "1.25", "1.25", true);
    add(k, "lone minus", "-", false);
    add(k, "-1", "-1", false);
    add(k, "1.2.3", "1.2.3", false);
    add(k, "1e3", "1e3", false);
    add(k, "+1", "+1", false);
    add(k, "blank then 1", " 1", false);
    add(k, "1 then blank", "1 ", false);
    add(k, "1,5", "1,5", false);
    // Admitting this needs \d to cover Unicode decimal digits, which QRegularExpression does only
    // with UseUnicodePropertiesOption. pattern_texts() compares only the pattern strings, so a
    // lost option would show up in rows like this one.
    add(k, "arabic-indic 1.2", arabic_1 + "." + arabic_2, true);
    add(k, "fullwidth 5", QString(QChar(0xFF15)), true);
    // Without multiline mode, $ matches at the very end or just before one final line feed. "12\n"
    // therefore passes, while in "12\n\n" the first line feed is not the last character and in
    // "12\r\n" the carriage return stands in the way.
    add(k, "12 and line feed", "12\n", true);
    add(k, "12 and two line feeds", "12\n\n", false);
    add(k, "12 and carriage return line feed", "12\r\n", false);
    add(k, "line feed inside", "1\n2", false);
    add(k, "lone line feed", "\n", true);

    k = "negative_decimal";
    add(k, "lone minus", "-", true);
    add(k, "minus and point", "-.", true);
    add(k, "-0", "-0", true);
    add(k, "-1.5", "-1.5", true);
    // Here the minus is mandatory, so empty text fails although a lone minus passes.
    add(k, "empty", "", false);
    add(k, "1.5", "1.5", false);
    add(k, "--1", "--1", false);
    add(k, "-1.5 and line feed", "-1.5\n", true);
    add(k, "arabic-indic -10", "-" + arabic_1 + arabic_0, true);

    k = "decimal";
    add(k, "empty", "", true);
    add(k, "lone minus", "-", true);
    add(k, "lone point", ".", true);
    add(k, "minus and point", "-.", true);
    add(k, "-0", "-0", true);
    add(k, "-1.5", "-1.5", true);
    add(k, "7", "7", true);
    add(k, "1.2.3", "1.2.3", false);
    add(k, "5-", "5-", false);
    add(k, "1e3", "1e3", false);
    add(k, "--1", "--1", false);

    k = "whole";
    add(k, "empty", "", true);
    add(k, "0", "0", true);
    add(k, "00", "00", true);
    add(k, "10", "10", true);
    add(k, "lone point", ".", false);
    add(k, "lone minus", "-", false);
    add(k, "1.5", "1.5", false);
    add(k, "arabic-indic 0", arabic_0, true);

    k = "natural";
    add(k, "empty", "", true);
    add(k, "7", "7", true);
    add(k, "10", "10", true);
    // A first digit must come from [1-9]. For "0" the first alternative fails, the second matches
    // nothing, and $ then meets the 0; "01" fails the same way.
    add(k, "0", "0", false);
    add(k, "01", "01", false);
    add(k, "lone minus", "-", false);
    add(k, "1.5", "1.5", false);
    // [1-9] is a literal ASCII range, whereas the \d after it takes digits of other scripts. The
    // same Arabic-Indic digit can thus follow a 1 but cannot lead.
    add(k, "1 then arabic-indic 0", "1" + arabic_0, true);
    add(k, "leading arabic-indic 1", arabic_1, false);
    add(k, "7 and line feed", "7\n", true);

    k = "negative_integer";
    add(k, "lone minus", "-", true);
    add(k, "-12", "-12", true);
    add(k, "empty", "", false);
    add(k, "-0", "-0", false);
    add(k, "-01", "-01", false);
    add(k, "0", "0", false);
    add(k, "7", "7", false);
    add(k, "-1 then arabic-indic 2", "-1" + arabic_2, true);
    add(k, "minus and leading arabic-indic 1", "-" + arabic_1, false);

    k = "integer";
    add(k, "empty", "", true);
    add(k, "lone minus", "-", true);
    add(k, "7", "7", true);
    add(k, "-12", "-12", true);
    // Unlike "decimal" and "whole", this kind has no way to write zero, with or without a sign.
    add(k, "0", "0", false);
    add(k, "-0", "-0", false);
    add(k, "01", "01", false);
    add(k, "1.5", "1.5", false);
    add(k, "leading arabic-indic 1", arabic_1, false);
}

void TestRegexList::patterns() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, admitted);
    QCOMPARE(matches_whole(pattern_for(kind), text), admitted);
}

void TestRegexList::pattern_texts() {
    QCOMPARE(positive_decimal_regex.pattern(), QString(R"(^\d*\.?\d*$)"));
    QCOMPARE(negative_decimal_regex.pattern(), QString(R"(^-\d*\.?\d*$)"));
    QCOMPARE(decimal_regex.pattern(), QString(R"(^-?\d*\.?\d*$)"));
    QCOMPARE(whole_number_regex.pattern(), QString(R"(^\d*$)"));
    QCOMPARE(natural_number_regex.pattern(), QString(R"(^([1-9]\d*|[1-9]?)$)"));
    QCOMPARE(negative_integer_regex.pattern(), QString(R"(^-([1-9]\d*|[1-9]?)$)"));
    QCOMPARE(integer_regex.pattern(), QString(R"(^-?([1-9]\d*|[1-9]?)$)"));
    // An invalid expression matches nothing, so the refusal rows alone would still pass with it.
    for (const QRegularExpression* re :
         {&positive_decimal_regex, &negative_decimal_regex, &decimal_regex, &whole_number_regex,
          &natural_number_regex, &negative_integer_regex, &integer_regex}) {
        QVERIFY2(re->isValid(), qPrintable(re->errorString()));
    }
    // Comparing addresses requires pattern_for() to return a reference to the shared object; an
    // equal copy would fail.
    QCOMPARE(&pattern_for("whole"), &whole_number_regex);
    QCOMPARE(&pattern_for("natural"), &natural_number_regex);
}

void TestRegexList::unknown_kind_is_refused() {
    // Lookup has to be exact: the empty name has no default, and "Decimal" differs from a known
    // kind only in case.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, pattern_for("real"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, pattern_for(""));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, pattern_for("Decimal"));
}

// The decimal kinds and "whole" are checked by the program's one number grammar, not by
// their regular expressions: both must agree on every text of up to four characters drawn
// from digits of three scripts (one outside the Basic Multilingual Plane), a superscript
// two, the point, the minus sign, a line feed, a letter and a lone surrogate.
void TestRegexList::number_grammar_agrees_with_the_patterns() {
    const QStringList pieces = {"1",
                                "0",
                                arabic_2,
                                QString::fromUcs4(U"\U0001D7D8"),  // mathematical double-struck 0
                                QString(QChar(0x00B2)),            // superscript two, no Nd
                                ".",
                                "-",
                                "\n",
                                "a",
                                QString(QChar(0xD835))};  // a lone high surrogate
    QStringList texts = {QString()};
    // Each round appends one piece, giving 1 + 10 + 100 + 1000 + 10000 = 11111 distinct texts. New
    // ones gather in a separate list because growing texts inside its own range-for would
    // invalidate the iterators.
    for (int length = 1; length <= 4; ++length) {
        QStringList longer;
        for (const QString& text : texts) {
            // size() counts UTF-16 units, and the double-struck zero takes two. With == instead of
            // >=, four such zeros, eight units long, would never be built.
            if (text.size() >= length - 1) {
                for (const QString& piece : pieces) {
                    longer.append(text + piece);
                }
            }
        }
        texts += longer;
        // The double-struck zero has size 2, so it passes the size test in rounds two and three
        // and its extensions are produced twice.
        texts.removeDuplicates();
    }
    const char* kinds[] = {"positive_decimal", "negative_decimal", "decimal", "whole",
                           "natural",          "negative_integer", "integer"};
    for (const char* kind : kinds) {
        const QRegularExpression& pattern = pattern_for(kind);
        for (const QString& text : texts) {
            // The patterns carry their own anchors, so a plain match() already judges the whole
            // text. A lone surrogate is invalid UTF-16, for which match() reports no match, so
            // matches_whole() must refuse it too. The first disagreement ends the test, leaving
            // later texts and kinds unchecked.
            QVERIFY2(matches_whole(pattern, text) == pattern.match(text).hasMatch(),
                     qPrintable(QString("%1: \"%2\"").arg(kind, text)));
        }
    }
}

// No application object is created, so tests added here cannot rely on widgets or an event loop.
QTEST_APPLESS_MAIN(TestRegexList)
#include "tst_regex_list.moc"
