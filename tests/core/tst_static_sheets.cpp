// The static sheets: written and read back, and each rule's finding in the check, worded as
// the reader words its refusal.

// g++ 12 reports std::string members of std::variant values in initializer lists as maybe
// uninitialized (a known false positive of its flow analysis at -O2).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

#include "check_books.h"
#include "core/catalogue/checks/checks.h"
#include "core/catalogue/prop_tables.h"
#include "core/catalogue/static_sheets.h"
#include "core/catalogue/writer.h"
#include "core/errors.h"
#include "workbook_builders.h"

using checkbooks::Column;
using namespace quorrin;

namespace {

// Marks an empty cell in a number array. It compares unequal to itself, so same() tests for it
// separately.
constexpr double no_value = std::numeric_limits<double>::quiet_NaN();

// The window's start-up design point, at which the check computes the first propeller.
const DesignPoint startup{1, 25, 1.225};

// Derives the whole flag from the values, so that a table built by hand can match one that was
// read: same() compares the flag as well as the values. An empty list counts as whole, because
// all_of holds for an empty range.
NumberArray numbers(std::vector<double> values) {
    NumberArray out;
    out.values = std::move(values);
    out.whole = std::all_of(out.values.begin(), out.values.end(), is_row_number);
    return out;
}

std::string messages(const CheckReport& report) {
    std::string out;
    for (const Finding& f : report.findings) {
        out += f.message + "; ";
    }
    return out;
}

// Compares without a tolerance, since a value such as 8.0000001 has to come back from the file bit
// for bit. Two not-a-number entries count as equal; with plain == an array holding an empty cell
// would differ from itself.
bool same(const NumberArray& a, const NumberArray& b) {
    if (a.size() != b.size() || a.whole != b.whole) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        const double x = a.values[k];
        const double y = b.values[k];
        if (!(x == y || (std::isnan(x) && std::isnan(y)))) {
            return false;
        }
    }
    return true;
}

// The five static sheets of a book, in the order of static_sheet_order.
struct StaticColumns {
    // The order of the fields matters, because sound_static fills them by position. S_START and
    // S_END hold one entry per propeller, the other three one per static point. Entry 0 lies in
    // sheet row 2, below the header, so a change to entry 1 is reported at row 3.
    Column S_START, S_END, S_RPM, S_THRUST, S_POWER;
};

// The two propellers of the sound catalogue, two static points each.
StaticColumns sound_static() {
    // Propeller 1 owns points 1 to 2 and propeller 2 owns points 3 to 4, counted from 1 with the
    // end included. Within each block the RPMs differ, as the check demands at least two distinct
    // ones.
    return {{1.0, 3.0},
            {2.0, 4.0},
            {4000.0, 5000.0, 4000.0, 6000.0},
            {1.0, 2.0, 1.0, 3.0},
            {10.0, 20.0, 10.0, 40.0}};
}

// Adds the static sheets to those of the sound forward catalogue, so that a finding can come only
// from the static columns a test has changed. A leave_out that matches none of the five names
// keeps them all.
std::vector<testwb::Sheet> book_sheets(const StaticColumns& s, const std::string& leave_out = {}) {
    std::vector<testwb::Sheet> sheets = checkbooks::sound_catalogue().sheets();
    const std::pair<const char*, const Column*> columns[] = {{"S_START", &s.S_START},
                                                             {"S_END", &s.S_END},
                                                             {"S_RPM", &s.S_RPM},
                                                             {"S_THRUST", &s.S_THRUST},
                                                             {"S_POWER", &s.S_POWER}};
    for (const auto& [name, column] : columns) {
        // Compares the characters, not the pointers, because leave_out is a std::string.
        if (name != leave_out) {
            sheets.push_back({name, *column, std::string(name)});
        }
    }
    return sheets;
}

}  // namespace

// Lets a StaticColumns travel through a QTest data column and QFETCH; it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(StaticColumns)

class tst_static_sheets : public QObject {
    Q_OBJECT

  private slots:
    void written_and_read_back();
    void sound_book_counted();
    void one_finding_each_data();
    void one_finding_each();

  private:
    QTemporaryDir dir_;
    // Counts the books handed out, so that data rows sharing the one directory do not overwrite
    // each other's file.
    int written_ = 0;

    // The counter goes up after its use: the first call gives book0.xlsx, the second book1.xlsx.
    QString next_path() { return dir_.filePath(QString("book%1.xlsx").arg(written_++)); }
};

// Three propellers: forward and static points, forward points only, static points only
// (an empty forward block at the end of the point rows). The writer's book reads back to
// the same tables, the window's reader opens it, and the check finds nothing to say.
void tst_static_sheets::written_and_read_back() {
    PropTables t;
    for (const double d : {10.0, 11.0, 12.0}) {
        // Diameters go in as number cells and pitches as text cells, so the book mixes both kinds.
        t.DIAMETER.push_back(Cell{Cell::Kind::Number, d, {}});
        t.PITCH.push_back(Cell{Cell::Kind::Text, 0, "6"});
    }
    // The third propeller starts at 5 and ends at 4. An end one below the start is the empty
    // block, placed just past the four forward points.
    t.STARTNUM = numbers({1, 3, 5});
    t.ENDNUM = numbers({2, 4, 4});
    t.V = numbers({10, 20, 10, 20});
    t.RPM = numbers({5000, 5000, 6000, 6000});
    t.HP = numbers({0.1, 0.12, 0.2, 0.22});
    t.EFF = numbers({0.5, 0.6, 0.55, 0.65});
    // The second propeller has no static points, so both its start and its end are empty. The
    // other two take points 1 to 2 and 3 to 5, which cover the five values of each point sheet.
    t.S_START = numbers({1, no_value, 3});
    t.S_END = numbers({2, no_value, 5});
    // With 4000.5 among them these RPMs are not all whole, so the flag is put to the test as well
    // as the digits.
    t.S_RPM = numbers({3000, 4000, 2000, 3000, 4000.5});
    t.S_THRUST = numbers({1.5, 2.75, 2, 4.5, 8.0000001});
    t.S_POWER = numbers({12, 30, 9, 31, 70});
    const QString path = next_path();
    write_catalogue(t, path.toStdString());

    PropTables back = read_prop_tables(path.toStdString(), {});
    QVERIFY(back.S_RPM.values.empty());  // the window's reader leaves them alone
    // Fills the static arrays of the tables that read_prop_tables returned, so it runs second.
    read_static_sheets(path.toStdString(), back);
    QVERIFY(same(back.S_START, t.S_START));
    QVERIFY(same(back.S_END, t.S_END));
    QVERIFY(same(back.S_RPM, t.S_RPM));
    QVERIFY(same(back.S_THRUST, t.S_THRUST));
    QVERIFY(same(back.S_POWER, t.S_POWER));
    // static_rows takes a propeller index from 0 and gives a range from 0 whose last is excluded.
    // The empty propeller 1 has first equal to last; propeller 2, with start 3 and end 5 in the
    // sheet, has first 2 and last 5.
    QCOMPARE(static_rows(back, 1).last, static_rows(back, 1).first);
    QCOMPARE(static_rows(back, 2).first, std::size_t(2));
    QCOMPARE(static_rows(back, 2).last, std::size_t(5));

    const CheckReport report = check_catalogue(path.toStdString(), startup);
    QVERIFY2(report.findings.empty(), messages(report).c_str());
    // The propeller without static points is not counted: two propellers with 2 + 3 points.
    QCOMPARE(report.summary.static_propellers, std::size_t(2));
    QCOMPARE(report.summary.static_points, std::size_t(5));

    // Without a static point the writer leaves the sheets out; tables that break a rule it
    // refuses, naming the target.
    t.S_RPM.values[1] = 3000;
    try {
        write_catalogue(t, next_path().toStdString());
        QFAIL("no error");
    } catch (const CatalogueError& error) {
        // The two row counts differ in kind: row 2 is the sheet row of the first propeller, while
        // rows 1 to 2 are its static points, whose RPMs are now 3000 and 3000.
        QVERIFY2(QString(error.what())
                     .contains("sheet \"S_START\", row 2: the static points (rows "
                               "1 to 2) have one RPM (3000)"),
                 error.what());
    }
}

// Guards the starting point of the tests below: the unchanged book must give no finding, or a
// single finding there would prove nothing about the breach.
void tst_static_sheets::sound_book_counted() {
    const QString path = next_path();
    testwb::write_xlsx(path.toStdString(), book_sheets(sound_static()));
    const CheckReport report = check_catalogue(path.toStdString(), startup);
    QVERIFY2(report.findings.empty(), messages(report).c_str());
    QCOMPARE(report.summary.static_propellers, std::size_t(2));
    QCOMPARE(report.summary.static_points, std::size_t(4));
    PropTables t = read_prop_tables(path.toStdString(), {});
    read_static_sheets(path.toStdString(), t);
    QCOMPARE(t.S_THRUST.values, std::vector<double>({1, 2, 1, 3}));
}

void tst_static_sheets::one_finding_each_data() {
    using S = std::string;
    QTest::addColumn<StaticColumns>("columns");
    QTest::addColumn<QString>("leave_out");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");  // after the location
    // Row 0 stands for a finding that belongs to no row; one_finding_each then expects no location
    // before the message.
    const auto add = [](const char* name, const StaticColumns& c, const char* sheet, int row,
                        const char* message, const char* leave_out = "") {
        QTest::newRow(name) << c << QString(leave_out) << QString(sheet) << row << QString(message);
    };
    add("a sheet missing", sound_static(), "S_POWER", 0,
        "no sheet named \"S_POWER\" beside the other static sheets", "S_POWER");
    StaticColumns c = sound_static();
    // Propeller 2 keeps its start of 3 but loses its end. The finding falls on the empty cell, not
    // on the one that is filled.
    c.S_END[1] = testwb::Value();
    add("start without end", c, "S_END", 3, "empty cell, but \"S_START\" has a value there");
    c = sound_static();
    c.S_START[0] = 1.5;
    add("fractional row", c, "S_START", 2, "1.5 is not a static point row");
    c = sound_static();
    c.S_END[1] = 2.0;
    add("end below start", c, "S_END", 3, "2 is below S_START 3");
    c = sound_static();
    c.S_END[1] = 5.0;
    add("past the last row", c, "S_END", 3,
        "the static block ends at row 5, past the last static point row 4");
    c = sound_static();
    // Both blocks lie within the four points and have sound ends, so the order alone is wrong:
    // propeller 1 runs to row 4 and propeller 2 starts at row 1.
    c.S_START = {3.0, 1.0};
    c.S_END = {4.0, 2.0};
    add("out of propeller order", c, "S_START", 3,
        "the static block starts at row 1, not after that of propeller 1 (to row 4)");
    c = sound_static();
    c.S_THRUST[1] = -2.0;
    add("negative thrust", c, "S_THRUST", 3, "-2 is not a positive number");
    c = sound_static();
    c.S_POWER[1] = S("lots");
    add("text power", c, "S_POWER", 3, "the text \"lots\" where a number is expected");
    c = sound_static();
    // Points 1 and 2 now both have 4000. The finding names the propeller's row in S_START rather
    // than the changed cell in S_RPM.
    c.S_RPM[1] = 4000.0;
    add("one RPM", c, "S_START", 2,
        "the static points (rows 1 to 2) have one RPM (4000); at least two distinct RPMs");
    c = sound_static();
    // Leaves three thrusts in rows 2 to 4, while the RPMs and powers reach row 5.
    c.S_THRUST.pop_back();
    add("short thrust sheet", c, "S_THRUST", 5, "no value, but another static point sheet");
    c = sound_static();
    // A third start for two propellers. S_END stays as it was, and still one finding is expected,
    // not a second one for the lacking end.
    c.S_START.push_back(5.0);
    add("more rows than propellers", c, "S_START", 4, "a value below the last propeller");
}

// One breach, one error finding; the reader's refusal is the same words after the file's
// name.
void tst_static_sheets::one_finding_each() {
    QFETCH(StaticColumns, columns);
    QFETCH(QString, leave_out);
    QFETCH(QString, sheet);
    QFETCH(int, row);
    QFETCH(QString, message);
    const QString path = next_path();
    testwb::write_xlsx(path.toStdString(), book_sheets(columns, leave_out.toStdString()));

    const CheckReport report = check_catalogue(path.toStdString(), startup);
    // A breach in the static sheets is an error, yet it does not keep the window from opening the
    // book.
    QVERIFY(report.window_opens());
    QCOMPARE(report.findings.size(), std::size_t{1});
    const Finding& f = report.findings.front();
    QCOMPARE(QString::fromStdString(f.kind), QString(finding_kind::static_data));
    QCOMPARE(f.severity, Finding::Severity::Error);
    QCOMPARE(QString::fromStdString(f.sheet), sheet);
    QCOMPARE(f.row, static_cast<std::size_t>(row));
    const QString location =
        row == 0 ? QString() : QString("sheet \"%1\", row %2: ").arg(sheet).arg(row);
    // Compares the beginning, so the data rows may stop before the end of a long message.
    QVERIFY2(QString::fromStdString(f.message).startsWith(location + message), f.message.c_str());
    QVERIFY(!report.passed(false));

    // Stands outside the try block: the window's reader has to accept the book, and the refusal
    // must come from read_static_sheets.
    PropTables t = read_prop_tables(path.toStdString(), {});
    try {
        read_static_sheets(path.toStdString(), t);
        QFAIL("no error");
    } catch (const CatalogueError& error) {
        QCOMPARE(QString(error.what()), path + ": " + QString::fromStdString(f.message));
    }
}

QTEST_GUILESS_MAIN(tst_static_sheets)
#include "tst_static_sheets.moc"
