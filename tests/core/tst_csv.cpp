// The CSV reader and writer: RFC 4180 fields, line numbers, delimiters, and the strict
// number reading of CSV fields.

#include <QtTest>

#include "core/catalogue/importers/csv.h"
#include "core/errors.h"

using namespace quorrin;

namespace {

// Records as "line:field|field|..." with quoted fields in <>.
QStringList shown(const CsvTable& table) {
    // Quoting is part of the compared text, so an empty quoted field shows as <> while an empty
    // unquoted one shows as nothing between the bars.
    QStringList out;
    for (const CsvRecord& r : table.records) {
        QStringList fields;
        for (const CsvField& f : r.fields) {
            const QString text =
                QString::fromUtf8(f.text.data(), static_cast<qsizetype>(f.text.size()));
            fields << (f.quoted ? "<" + text + ">" : text);
        }
        out << QString::number(r.line) + ":" + fields.join('|');
    }
    return out;
}

}  // namespace

class tst_csv : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs each slot once per row of the _data slot that has its name plus _data, so the
    // two names must stay in step, as must the QFETCH names and types and the columns.
    void parse_data();
    void parse();
    void parse_errors_data();
    void parse_errors();
    void field_round_trip_data();
    void field_round_trip();
    void numbers_data();
    void numbers();
};

void tst_csv::parse_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("records");
    QTest::newRow("LF, no final line break")
        << QByteArray("a,b\n1,2") << QStringList{"1:a|b", "2:1|2"};
    QTest::newRow("CRLF and blank lines")
        << QByteArray("a,b\r\n\r\n1,2\r\n\r\n") << QStringList{"1:a|b", "3:1|2"};
    // A hex escape takes in every hex digit that follows it. The field can start with x, but an a
    // to f there would become part of the last escape.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFx,y\n") << QStringList{"1:x|y"};
    QTest::newRow("quotes, doubled quotes, delimiters inside")
        << QByteArray("\"a,b\",\"say \"\"hi\"\"\",\"\"\n")
        << QStringList{"1:<a,b>|<say \"hi\">|<>"};
    QTest::newRow("line break inside quotes counts lines")
        << QByteArray("h\n\"two\nlines\"\nnext\n")
        << QStringList{"1:h", "2:<two\nlines>", "4:next"};
    // A delimiter at the end of the line opens one more empty field, making four here.
    QTest::newRow("empty fields and trailing delimiter")
        << QByteArray("a,,c,\n") << QStringList{"1:a||c|"};
    // With semicolons as the delimiter the comma is ordinary text, so 1,5 stays one field.
    QTest::newRow("semicolons") << QByteArray("a;b;c\n1,5;2;3\n")
                                << QStringList{"1:a|b|c", "2:1,5|2|3"};
    QTest::newRow("tabs") << QByteArray("a\tb\n1\t2\n") << QStringList{"1:a|b", "2:1|2"};
    QTest::newRow("blanks after a closing quote")
        << QByteArray("\"a\" ,b\n") << QStringList{"1:<a>|b"};
    QTest::newRow("empty") << QByteArray("") << QStringList{};
}

void tst_csv::parse() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, records);
    QCOMPARE(shown(parse_csv(text.toStdString(), "t.csv")), records);
}

void tst_csv::parse_errors_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("quote left open")
        << QByteArray("a,b\n1,\"2\n3\n") << "t.csv:2: a quoted field is not closed";
    QTest::newRow("text after closing quote")
        << QByteArray("a\n\"x\"y\n") << "t.csv:2: text after the closing quote";
}

void tst_csv::parse_errors() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    try {
        parse_csv(text.toStdString(), "t.csv");
        // Reached only when parse_csv returns without throwing.
        QFAIL("no error");
    } catch (const CatalogueError& error) {
        // Only the start is compared, so the message may go on after the expected text.
        QVERIFY2(QString(error.what()).startsWith(message), error.what());
    }
}

void tst_csv::field_round_trip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("always_quote");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "12 X 6" << false << "12 X 6";
    QTest::newRow("comma") << "6, thin" << false << "\"6, thin\"";
    // The inner quote is doubled and the whole enclosed, so two characters become five.
    QTest::newRow("quote") << "6\"" << false << "\"6\"\"\"";
    QTest::newRow("line break") << "a\nb" << false << "\"a\nb\"";
    QTest::newRow("leading blank") << " 6" << false << "\" 6\"";
    QTest::newRow("forced") << "12" << true << "\"12\"";
}

void tst_csv::field_round_trip() {
    QFETCH(QString, text);
    QFETCH(bool, always_quote);
    QFETCH(QString, written);
    const std::string field = csv_field(text.toStdString(), always_quote);
    QCOMPARE(QString::fromStdString(field), written);
    // The second field puts a delimiter right after the written one. For a\nb the single record
    // also shows that the line break stayed inside its field.
    const CsvTable back = parse_csv(field + ",x\n", "t.csv");
    QCOMPARE(back.records.size(), std::size_t(1));
    // This is a view, so back has to outlive it. QCOMPARE returns on a mismatch, so records[0] is
    // read only when there is one record.
    const std::string_view read = back.records[0].fields[0].text;
    QCOMPARE(QString::fromUtf8(read.data(), static_cast<qsizetype>(read.size())), text);
}

void tst_csv::numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << "12.5" << true << 12.5;
    QTest::newRow("blanks around") << " 7 " << true << 7.0;
    QTest::newRow("exponent") << "1e-7" << true << 1e-7;
    QTest::newRow("negative") << "-3" << true << -3.0;
    QTest::newRow("17 digits") << "0.30000000000000004" << true << 0.30000000000000004;
    // From here on the rows are refused, and their 0.0 only fills the column: numbers() compares
    // the value for valid rows alone.
    QTest::newRow("plus sign") << "+3" << false << 0.0;
    QTest::newRow("decimal comma") << "1,5" << false << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    // 1e999 is beyond the largest double, about 1.8e308, and gives no number instead of infinity.
    QTest::newRow("overflow") << "1e999" << false << 0.0;
    QTest::newRow("unit attached") << "12N" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void tst_csv::numbers() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> number = csv_number(text.toStdString());
    // A mismatch ends the function here, so the optional is dereferenced below only when it holds
    // a number.
    QCOMPARE(number.has_value(), valid);
    if (valid) {
        QCOMPARE(*number, value);
        // The written text reads back as the same double.
        QCOMPARE(*csv_number(csv_number_text(*number)), *number);
    }
}

// This main creates no application object. The moc include after it is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_APPLESS_MAIN(tst_csv)
#include "tst_csv.moc"
